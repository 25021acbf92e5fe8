#!/usr/bin/env bash
# tessivel map: the picture of every checker fixture and of the sample story is a valid SVG (by
# xmllint) that holds the node of each label that a jump or choice names; the format follows -f
# or the output's name; a .tvn maps as its story text does; a PNG is never written to a terminal;
# and a 100 000-line story maps well within its bound (a bound against hanging, not a timing).
# Usage: TESSIVEL=... FIXTURES=... SAMPLES=... tessivel_map.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
tessivel=${TESSIVEL:?the tessivel program to test}
fixtures=${FIXTURES:?the folder of the checker fixtures}
samples=${SAMPLES:?the folder of the sample story}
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
status 1 "map onto the story itself" "$tessivel" map story.txt -o story.txt
cmp -s story.txt keep.txt && pass "the story is untouched" || fail "the story was overwritten"
mkfifo map.fifo
cat map.fifo >fifo.out &
reader=$!
remember_pid "$reader"
status 0 "map into a FIFO" timeout 30 "$tessivel" map story.txt -o map.fifo
wait "$reader"
cmp -s fifo.out story.dot && pass "the FIFO's reader got the DOT" || fail "the FIFO's reader got other bytes"
status 1 "an output in a missing folder" "$tessivel" map story.txt -o "$work/no/such/map.svg"
grep -q 'no/such/map.svg' err && pass "the output is named" || fail "not named: $(cat err)"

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
