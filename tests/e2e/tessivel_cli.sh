#!/usr/bin/env bash
# tessivel's command line: findings in the form editors jump to and the exit statuses (0 clean
# or warnings only, 1 an error or an unreadable file, 2 wrong usage), help for every command,
# and file names shown harmlessly.
# Usage: TESSIVEL=... FIXTURES=... tessivel_cli.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
set -o pipefail
tessivel=${TESSIVEL:?the tessivel program to test}
fixtures=${FIXTURES:?the folder of the checker fixtures}
work=$WORK

cd "$fixtures" || exit 1
clean=$(nine_lines_story)
status 0 "check a clean story" "$tessivel" check "$clean"
[ ! -s "$work/out" ] && pass "a clean story prints nothing" || fail "a clean story printed: $(cat "$work/out")"
status 0 "check a story with a warning only" "$tessivel" check unreachable.txt
grep -qx 'unreachable.txt:3:1: warning: .*' "$work/out" && pass "the warning's form" || fail "form: $(cat "$work/out")"
status 1 "check a story with an error" "$tessivel" check "$clean" jump_target_missing.txt
grep -qx 'jump_target_missing.txt:2:16: error: .*' "$work/out" && pass "the error's form" || fail "form: $(cat "$work/out")"
status 1 "check --quiet" "$tessivel" check --quiet unreachable.txt jump_target_missing.txt
[ "$(wc -l <"$work/out")" -eq 1 ] && grep -q ': error: ' "$work/out" && pass "--quiet prints errors only" ||
  fail "--quiet printed: $(cat "$work/out")"
status 1 "check a missing file" "$tessivel" check "$work/missing.tvn"
grep -qF "$work/missing.tvn" "$work/err" && pass "the missing file is named" || fail "not named: $(cat "$work/err")"

# A file name full of escapes is shown, not obeyed, in the findings and in the complaints.
evil="$work/$(printf 'a\033]2;pwned\007b').txt"
printf 'A. >> [x]\r\n' >"$evil"
status 1 "check a story with escapes in its name" "$tessivel" check "$evil"
grep -q $'\033' "$work/out" "$work/err" && fail "an escape reached the output" || pass "no escape in the output"
grep -qF 'a^[]2;pwned^Gb.txt:1:7: error:' "$work/out" && pass "the name in caret notation" ||
  fail "the name: $(cat "$work/out")"

for command in book check decode encode play; do
  status 0 "$command --help" "$tessivel" $command --help
  grep -q "^Usage: tessivel $command" "$work/out" || fail "$command --help says no usage"
  status 2 "$command with an unknown option" "$tessivel" $command --bogus "$clean"
  grep -q -- "--bogus" "$work/err" || fail "$command --bogus: the option is not named"
  status 2 "$command without a file" "$tessivel" $command
done
# A refused option is named as it was typed: a long one by the word that named it (never by the
# letter that stands for it inside the program, nor by a file named before it), a short one by
# its letter.
while IFS='|' read -r arguments said; do
  status 2 "$arguments, a refused option" "$tessivel" $arguments </dev/null
  want="tessivel ${arguments%% *}: $said"
  [ "$(head -n 1 "$work/err")" = "$want" ] || fail "$arguments: wanted \"$want\", got \"$(cat "$work/err")\""
done <<'REFUSED'
map --layout|option needs an argument: '--layout'
map --output|option needs an argument: '--output'
map --form|option needs an argument: '--form'
decode --encoding|option needs an argument: '--encoding'
map -o|option needs an argument: '-o'
decode -e|option needs an argument: '-e'
decode -qe|unrecognized option '-q'
check /dev/null -z|unrecognized option '-z'
check /dev/null --bogus|unrecognized option '--bogus'
map /dev/null --help=x|unrecognized option '--help=x'
play /dev/null --resume=1|unrecognized option '--resume=1'
map --layout=dot -Lx /dev/null|unrecognized option '-L'
play --resume -rx|unrecognized option '-r'
REFUSED
# An output named empty (a script's variable left empty, say) is wrong usage, for every command
# whose help offers -o: nothing goes to standard output in its place.
cp "$clean" "$work/named.txt"
"$tessivel" encode "$work/named.txt" || fail "the story for -o '' does not encode"
# empty_output COMMAND INPUT OPTION...: the command refuses OPTION... as wrong usage.
empty_output() {
  local command=$1 input=$2 what
  shift 2
  what="$command $(printf "%q " "$@")"
  status 2 "$what" "$tessivel" "$command" "$@" "$input"
  [ ! -s "$work/out" ] || fail "$what: wrote $(wc -c <"$work/out") bytes to standard output"
  grep -qx "tessivel $command: the output's name is empty: give -o FILE, or no -o for standard output" \
    "$work/err" && grep -qx "Try 'tessivel $command --help'." "$work/err" ||
    fail "$what: $(cat "$work/err")"
}
for command in check decode encode map play; do
  "$tessivel" $command --help | grep -q -- '-o, --output=FILE' || continue
  input=$work/named.txt
  [ "$command" = decode ] && input=$work/named.tvn
  empty_output $command "$input" -o ''
  empty_output $command "$input" --output ''
  empty_output $command "$input" --output=
  empty_output $command "$input" -o "$work/out.elsewhere" -o ''  # the last -o is the one that counts
  [ ! -e "$work/out.elsewhere" ] || fail "$command: an output was written before the empty -o"
done
# What cannot reach standard output (a full disk) fails, said on standard error: help, the
# version, and findings alike.
for arguments in --help --version "check --help" "map --help" "check unreachable.txt"; do
  status 1 "$arguments to a full disk" sh -c "exec \"\$0\" $arguments >/dev/full" "$tessivel"
  [ "$(cat "$work/err")" = "tessivel: standard output: cannot write: No space left on device" ] ||
    fail "$arguments to a full disk said: $(cat "$work/err")"
done
status 0 "--version" "$tessivel" --version
grep -qx 'tessivel [0-9.]*' "$work/out" || fail "--version: $(cat "$work/out")"
status 0 "--help" "$tessivel" --help
status 2 "no command" "$tessivel"
status 2 "an unknown command" "$tessivel" frobnicate
status 1 "play an empty story" "$tessivel" play /dev/null

# play refuses a story text that tessconv would refuse, at its first line too long, counted as
# the converter counts: in UTF-16 units, a lone CR ending a line and a lone LF staying in it.
# The longest line that fits is read (to the end of the input, which /dev/null gives at once).
python3 - "$work" <<'STORIES'
import sys
x = lambda n: "x" * n
stories = {
    "fits": "ok\r\n" + x(32765) + "\r\n",
    "second": "ok\r\n" + x(32766) + "\r\n" + x(40000) + "\r\n",
    "line_ends": "ok\rok\r\n" + x(32765) + "\n\r\n",
    "wide": "\U0001F600" + x(32764) + "\r\n",
}
for name, text in stories.items():
    open(f"{sys.argv[1]}/{name}.txt", "w", encoding="utf-8", newline="").write(text)
STORIES
status 0 "play a story text whose longest line fits" "$tessivel" play "$work/fits.txt" </dev/null
grep -q 'too long' "$work/err" && fail "fits.txt was refused: $(cat "$work/err")"
for refused in second:2 line_ends:3 wide:1; do
  name=${refused%:*} line=${refused#*:}
  status 1 "play $name.txt, a line too long" "$tessivel" play "$work/$name.txt" </dev/null
  want="tessivel: $work/$name.txt:$line: line too long: a line holds at most 32765 characters"
  [ "$(cat "$work/err")" = "$want" ] && pass "$name.txt: refused at line $line" ||
    fail "$name.txt: wanted \"$want\", got \"$(cat "$work/err")\""
done

# A command a letter off is asked after, as a misspelt command word is; one far off is not.
while IFS='|' read -r typed asked; do
  status 2 "the command $typed" "$tessivel" "$typed" "$clean"
  want="tessivel: unknown command '$typed'${asked:+ ($asked)}"
  [ "$(head -n 1 "$work/err")" = "$want" ] && pass "$typed: $asked" ||
    fail "$typed: wanted \"$want\", got \"$(cat "$work/err")\""
done <<'MISSPELT'
bok|book?
chek|check?
chekc|check?
decoed|decode?
ecode|decode or encode?
mapp|map?
plya|play?
frobnicate|
MISSPELT

# decode tells a file that is no .tvn (a story text named by mistake) and decodes every .tvn,
# an empty one and one whose tokens are spread over lines included.
printf 'A story.\r\n' >"$work/story.txt"
printf '' >"$work/empty.tvn"
printf '65 13 10 \r\n66 13 10 \n' >"$work/lines.tvn"
printf '65 13 10 x' >"$work/letter.tvn"
while IFS='|' read -r name want decoded; do
  rm -f "$work/decoded.txt"
  status "$want" "decode $name" "$tessivel" decode -o "$work/decoded.txt" "$work/$name"
  if [ "$want" = 1 ]; then
    grep -qxF "tessivel: $work/$name: not a .tvn: a .tvn holds only the digits, minus signs and spaces of its codes (tessivel encode makes the .tvn of a story text)" "$work/err" &&
      [ ! -e "$work/decoded.txt" ] && pass "$name: told as no .tvn, nothing written" ||
      fail "$name: [$(cat "$work/err")]"
  else
    [ "$(od -An -c "$work/decoded.txt" | tr -s ' ' | sed 's/^ //; s/ $//')" = "$decoded" ] &&
      pass "$name: decoded" || fail "$name: decoded to [$(od -An -c "$work/decoded.txt")]"
  fi
done <<'DECODED'
story.txt|1|
letter.tvn|1|
empty.tvn|0|
lines.tvn|0|A \r \n B \r \n
DECODED

# The map's format follows the output's name; a name that promises another kind of picture is
# refused unless -f names the format.
printf 'Start. >> [end]\r\n[end]End. :: END\r\n' >"$work/map.txt"
while IFS='|' read -r want output format begins; do
  rm -f "$work/$output"
  status "$want" "map -o $output ${format:+-f $format}" "$tessivel" map "$work/map.txt" -o "$work/$output" ${format:+-f "$format"}
  if [ "$want" = 2 ]; then
    grep -qF "the output's name ends in '.${output##*.}', which is none of the map's formats" "$work/err" &&
      [ ! -e "$work/$output" ] && pass "$output: refused, nothing written" || fail "$output: [$(cat "$work/err")]"
  else
    head -c 16 "$work/$output" | grep -qa "$begins" && pass "$output: $begins" || fail "$output: not $begins"
  fi
done <<'MAPS'
2|map.jpg||
2|map.PDF||
0|map.jpg|svg|<?xml
0|map.GV||digraph
0|map.Svg||<?xml
0|map|dot|digraph
0|plain||digraph
MAPS

finish
