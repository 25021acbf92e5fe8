#!/usr/bin/env bash
# tessivel map: the picture of every checker fixture and of the sample story is a valid SVG (by
# xmllint) that holds the node of each label that a jump or choice names; the format follows -f
# or the output's name; a .tvn maps as its story text does; a PNG is never written to a terminal;
# a story that dot aborts on is drawn by sfdp, and a map whose every layout dies is not written;
# the text of the story and of its file name is drawn as written, and random hostile ones give
# valid maps; and a 100 000-line story maps well within its bound (a bound against hanging, not
# a timing).
# Usage: TESSIVEL=... FIXTURES=... SAMPLES=... DOT_ABORTS=... LAYOUT_DIES=... tessivel_map.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
tessivel=${TESSIVEL:?the tessivel program to test}
fixtures=${FIXTURES:?the folder of the checker fixtures}
samples=${SAMPLES:?the folder of the sample story}
: "${DOT_ABORTS:?a story that dot aborts on}"
layout_dies=${LAYOUT_DIES:?the library that makes a layout die}
work=$WORK
command -v xmllint >/dev/null || { fail "xmllint is missing (scripts/install-deps test)"; finish; }

# holds_names STORY SVG DOT: the SVG's nodes are the DOT's, one for one, and among its texts are
# "beginning" and every label of the story that some jump or choice names.
holds_names() {
  python3 - "$@" <<'PY'
import re, sys, xml.etree.ElementTree as tree
story, svg, dot = sys.argv[1:]
lines = open(story, encoding="utf-8", errors="replace").read().replace("\r\n", "\n").split("\n")
labels = {m.group(0) for line in lines[1:] if (m := re.match(r"\[[^\]]*\]", line))}
ways = " ".join(line.split(">>", 1)[1] if ">>" in line else "" for line in lines) + " " + \
       " ".join(line.split("??", 1)[1] if "??" in line else "" for line in lines)
named = {label for label in labels if label in ways}
svg_ns = "{http://www.w3.org/2000/svg}"
root = tree.parse(svg).getroot()
texts = {"".join(t.itertext()) for t in root.iter(svg_ns + "text")}
nodes = [g for g in root.iter(svg_ns + "g") if g.get("class") == "node"]
declared = len(re.findall(r"^\s*n[0-9]+ \[", open(dot, encoding="utf-8").read(), re.M))
missing = sorted(name for name in named | {"beginning"} if name not in texts)
if missing or len(nodes) != declared:
    print(f"names missing {missing}, {len(nodes)} nodes drawn of {declared}")
    sys.exit(1)
PY
}

# drawn_as_written SVG: the texts of the entities' story are among the SVG's, as written.
drawn_as_written() {
  python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as tree
texts = ["".join(t.itertext()) for t in tree.parse(sys.argv[1]).getroot().iter("{http://www.w3.org/2000/svg}text")]
want = ['ents&#1;&lt;\ufffd.txt', '"Begin &lt;b&gt; &#x41; A&#1;B"', "[?&amp;?]"]
missing = [w for w in want if w not in texts]
if missing:
    print(f"missing {missing} in {texts}")
    sys.exit(1)
PY
}

for story in "$fixtures"/*.txt "$samples/sample.txt" "$(nine_lines_story)"; do
  name=$(basename "$story" .txt)
  status 0 "map $name as SVG" "$tessivel" map "$story" -o "$work/$name.svg"
  "$tessivel" map "$story" -f dot >"$work/$name.dot"
  xmllint --noout "$work/$name.svg" 2>"$work/xmllint" && pass "$name.svg is valid XML" ||
    fail "$name.svg: $(head -c 300 "$work/xmllint")"
  why=$(holds_names "$story" "$work/$name.svg" "$work/$name.dot") && pass "$name.svg holds its nodes" ||
    fail "$name.svg: $why"
done
grep -q '>END<' "$work/sample.svg" && grep -q '>\[三階\]<' "$work/sample.svg" &&
  pass "the sample's map shows its ends and Japanese labels" || fail "sample.svg lacks END or [三階]"

# The format: -f, else the output's name, else DOT.
cd "$work" || exit 1
cp "$samples/sample.txt" story.txt
status 0 "map to standard output" "$tessivel" map story.txt
head -n 1 out | grep -qx 'digraph story {' && pass "standard output gets DOT" || fail "stdout: $(head -n 1 out)"
cp out story.dot
status 0 "map -o map.gv" "$tessivel" map story.txt -o map.gv
cmp -s map.gv story.dot && pass "-o map.gv writes the same DOT" || fail "map.gv differs from standard output's DOT"
status 0 "map -o map.png" "$tessivel" map story.txt -o map.png
[ "$(head -c 8 map.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] && pass "map.png is a PNG" ||
  fail "map.png: $(file map.png)"
status 0 "map -f svg -o picture" "$tessivel" map story.txt -f svg -o picture
head -c 5 picture | grep -q '<?xml' && pass "-f svg outweighs the name" || fail "picture: $(head -c 40 picture)"
status 0 "map --layout=neato" "$tessivel" map story.txt --layout=neato -f svg -o neato.svg
xmllint --noout neato.svg && pass "another layout draws a valid SVG" || fail "neato.svg is not valid XML"

# A .tvn maps as its story text: the same nodes, edges and findings (this story has none).
"$tessivel" encode story.txt 2>err || fail "encode: $(cat err)"
status 0 "map a .tvn" "$tessivel" map story.tvn
diff <(sed 1,2d out) <(sed 1,2d story.dot) >/dev/null && pass "the .tvn's map is the text's" ||
  fail "the .tvn maps otherwise: $(diff <(sed 1,2d out) <(sed 1,2d story.dot) | head -n 5)"

# A PNG's bytes never reach a terminal; SVG and DOT are text and may.
if command -v script >/dev/null; then
  script -qec "'$tessivel' map story.txt -f png" /dev/null >term.out 2>&1
  got=$?
  [ "$got" -eq 2 ] && grep -q 'not written to a terminal' term.out && pass "no PNG to a terminal: exit 2" ||
    fail "a PNG to a terminal: exit $got: $(head -c 200 term.out)"
fi

status 2 "an unknown format" "$tessivel" map story.txt -f gif
grep -q "'gif'" err || fail "the unknown format is not named: $(cat err)"
status 2 "an unknown layout" "$tessivel" map story.txt --layout=bogus
status 2 "two stories" "$tessivel" map story.txt story.txt
status 2 "no story" "$tessivel" map
status 1 "a missing story" "$tessivel" map "$work/missing.txt" -o never.svg
[ ! -e never.svg ] && pass "nothing written for a missing story" || fail "never.svg was written"
# The map goes through the one writing rule: never over the story itself, straight into a FIFO.
cp story.txt keep.txt
status 1 "map onto the story itself" "$tessivel" map story.txt -f dot -o story.txt
cmp -s story.txt keep.txt && pass "the story is untouched" || fail "the story was overwritten"
mkfifo map.fifo
cat map.fifo >fifo.out &
reader=$!
remember_pid "$reader"
status 0 "map into a FIFO" timeout 30 "$tessivel" map story.txt -f dot -o map.fifo
wait "$reader"
cmp -s fifo.out story.dot && pass "the FIFO's reader got the DOT" || fail "the FIFO's reader got other bytes"
status 1 "an output in a missing folder" "$tessivel" map story.txt -o "$work/no/such/map.svg"
grep -q 'no/such/map.svg' err && pass "the output is named" || fail "not named: $(cat err)"

# A branching story on which Graphviz 2.42's dot aborts (a double free in its layout): the map is
# drawn by sfdp, said in one line, and nothing but the map is written.
crash=$DOT_ABORTS
status 0 "map a story that dot aborts on" timeout 120 "$tessivel" map "$crash" -o aborts.svg
[ "$(wc -l <err)" -eq 1 ] && grep -q "dot ended without a map: .*; the map is drawn by sfdp instead$" err &&
  pass "one line says sfdp drew it" || fail "standard error: $(head -c 400 err)"
xmllint --noout aborts.svg 2>xmllint.err && grep -q '>\[s1\]<' aborts.svg && pass "its map is a valid SVG" ||
  fail "aborts.svg: $(head -c 300 xmllint.err)"
status 0 "its PNG" timeout 120 "$tessivel" map "$crash" -o aborts.png
[ "$(head -c 4 aborts.png | od -An -tx1 | tr -d ' \n')" = 89504e47 ] && pass "aborts.png is a PNG" ||
  fail "aborts.png: $(head -c 40 aborts.png | od -c | head -n 2)"

# Whatever the Graphviz at hand, a layout made to die (layout_dies, preloaded): when dot dies,
# sfdp draws the map; when sfdp dies too, or was the one asked for, the command says so and ends
# with status 1, and the output is neither made nor touched.
dying() {
  LD_PRELOAD=$layout_dies LAYOUTS_THAT_DIE=$1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    "${@:2}"
}
nine=$(nine_lines_story)
status 0 "dot dies" dying dot "$tessivel" map "$nine" -o dot_dies.svg
[ "$(wc -l <err)" -eq 1 ] && grep -q "dot ended without a map: killed by signal SIGABRT; the map is drawn by sfdp instead$" err &&
  xmllint --noout dot_dies.svg && pass "sfdp draws the map, said in one line" || fail "dot dies: $(head -c 300 err)"
echo kept >kept.svg
for row in "dot,sfdp|" "sfdp|--layout=sfdp" "neato,sfdp|--layout=neato"; do
  status 1 "${row%|*} die ${row#*|}" dying "${row%|*}" "$tessivel" map "$nine" ${row#*|} -o kept.svg
  grep -q "cannot draw the map: Graphviz's sfdp ended without a map: killed by signal SIGABRT$" err &&
    [ "$(cat kept.svg)" = kept ] && pass "${row%|*} die: told, the output untouched" || fail "${row%|*}: $(head -c 300 err)"
done
status 1 "dot and sfdp die, no output yet" dying dot,sfdp "$tessivel" map "$nine" -o never_made.svg
[ ! -e never_made.svg ] && pass "no output made" || fail "never_made.svg was made"

# The text is drawn as written, entities and all, in a line, a target and the file name. A
# character that no XML may hold is U+FFFD in the file name; in the story it is the "?" that the
# reader sees for a character without code page 932 code.
entities=$'ents&#1;&lt;\xef\xbf\xbf.txt'
printf 'Begin &lt;b&gt; &#x41; A&#1;B\r\n>> [\xef\xbf\xbe&amp;\xef\xbf\xbf]\r\n[\xef\xbf\xbe&amp;\xef\xbf\xbf]End. :: END\r\n' >"$entities"
status 0 "map a story of entities" "$tessivel" map "$entities" -o ents.svg
why=$(drawn_as_written ents.svg 2>&1) && pass "entities and non-characters are drawn as written" ||
  fail "ents.svg: $why"

# Random stories of hostile text under hostile file names: every SVG parses (xmllint), every DOT
# is UTF-8 of characters XML allows with each `&` written `&amp;`, every PNG is a PNG.
mkdir -p hostile
python3 - hostile <<'PY'
import os, random, sys
folder = os.fsencode(sys.argv[1])
random.seed(23)
pieces = ["&", "&amp;", "&lt;b&gt;", "&#1;", "&#x41;", "&#0;", "&#xFFFE;", "<", ">", "\"", "\\", "\\N",
          "\ufffe", "\uffff", "\ufffd", "\x01", "\x1b[2J", "\x7f", "\x85", "\u202e", "\u2028", "]]>",
          "<!--", "あ", "漢字", " ", "\t", "x", "[s1]", "[s2]", "[&]", "??", "::", ">>", ">>A", ",", "AON",
          "END", "\r", "\n", "\ud800", "\udfff"]  # a lone surrogate as the malformed bytes ED A0 80
name_pieces = [b"&", b"&#1;", b"&lt;", b"<", b"\x01", b"\x1b]0;t\x07", b"\xef\xbf\xbe", b"\xef\xbf\xbf",
               b"\xff", b"\xed\xa0\x80", b"\xe3\x81\x82", b"x", b" ", b"\n", b"\"", b"\\"]
for i in range(120):
    lines = ["".join(random.choice(pieces) for _ in range(random.randrange(1, 12)))
             for _ in range(random.randrange(1, 40))]
    text = "\r\n".join(lines) + random.choice(["\r\n", ""])
    name = b"%03d-" % i + b"".join(random.choice(name_pieces) for _ in range(random.randrange(1, 6))) + b".txt"
    with open(os.path.join(folder, name), "wb") as story:
        story.write(text.encode("utf-8", "surrogatepass"))
PY
mapped=0 faults=0
for story in hostile/*.txt; do
  n=${story#hostile/}
  n=${n%%-*}
  ok=1
  for format in svg dot png; do
    "$tessivel" map "$story" -o "hostile/$n.$format" 2>"hostile/$n.$format.err" || ok=0
  done
  xmllint --noout "hostile/$n.svg" 2>>"hostile/$n.xmllint" || ok=0
  python3 - "hostile/$n.dot" 2>>"hostile/$n.xmllint" <<'PY' || ok=0
import re, sys
dot = open(sys.argv[1], "rb").read().decode("utf-8")  # fails on anything but UTF-8
bad = [c for c in dot if (ord(c) < 0x20 and c not in "\t\n\r") or c in "\ufffe\uffff"]
loose = re.findall(r"&(?!amp;)", dot)
assert not bad and not loose, (bad, loose)
PY
  [ "$(head -c 4 "hostile/$n.png" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] || ok=0
  if [ "$ok" -eq 1 ]; then
    mapped=$((mapped + 1))
  else
    faults=$((faults + 1))
    [ "$faults" -le 3 ] && fail "$(printf %q "$story"): $(cat "hostile/$n".*err "hostile/$n.xmllint" 2>/dev/null | head -c 300)"
  fi
done
[ "$faults" -eq 0 ] && pass "$mapped random hostile stories mapped as valid SVG, DOT and PNG" ||
  fail "$faults of $((mapped + faults)) random hostile stories gave a broken map"

# 100 000 lines, a label every 50 and a jump, choice or jump on a flag at the end of most of
# them: 2000 stretches, laid out by sfdp. The bound only catches a hang.
python3 - big.txt <<'PY'
import random, sys
random.seed(15)
lines = ["はじまり。"]
for i in range(1, 100000):
    k = i // 50
    if i % 50 == 0:
        lines.append(f"[s{k}]場面{k}。")
    elif i % 50 == 49:
        a, b = random.randrange(2000), random.randrange(2000)
        lines.append(random.choice([f"どうする? ?? [s{a}],[s{b}]", f"分かれ道。 >>A [s{a}],[s{b}]",
                                    f"行く。 >> [s{a}]", "旗。 :: AON", "終わり。 :: END", "続く。"]))
    else:
        lines.append(f"文{i}。")
open(sys.argv[1], "w", encoding="utf-8").write("\r\n".join(lines) + "\r\n")
PY
status 0 "map a 100 000-line story as DOT" timeout 60 "$tessivel" map big.txt -o big.dot
status 0 "map a 100 000-line story as SVG" timeout 120 "$tessivel" map big.txt -o big.svg
xmllint --noout --huge big.svg 2>/dev/null && pass "its SVG is valid XML" || fail "big.svg is not valid XML"
grep -q '>\[s1999\]<' big.svg && pass "its last stretch is drawn" || fail "[s1999] is not in big.svg"

# A map too large to draw in reasonable time is refused at once unless a layout is named; its
# DOT is still written.
python3 -c 'import sys; open("huge.txt", "w").write("Start.\r\n" + "".join(f"[s{i}]x >> [s{i + 1}]\r\n" for i in range(20001)))'
status 1 "an SVG of 20 002 nodes" timeout 60 "$tessivel" map huge.txt -o huge.svg
grep -q 'give --layout=sfdp' err && [ ! -e huge.svg ] && pass "refused, nothing written" ||
  fail "huge.svg: $(cat err)"
status 0 "its DOT" timeout 60 "$tessivel" map huge.txt -o huge.dot

finish
