#!/usr/bin/env bash
# tessivel in the author's language: Japanese under a Japanese locale, English elsewhere, with the
# FILE:LINE:COLUMN form and the words error and warning as they are in both. The Japanese locale
# is made here, in the test's own folder, so the machine needs none installed; the catalogue is
# found beside the program, as an installed one is under its prefix.
# Usage: TESSIVEL=... FIXTURES=... tessivel_language.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
set -o pipefail
tessivel=${TESSIVEL:?the tessivel program to test}
fixtures=${FIXTURES:?the folder of the checker fixtures}
work=$WORK

mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>"$work/localedef.err" ||
  { fail "localedef cannot make ja_JP.UTF-8: $(cat "$work/localedef.err")"; finish; }

# Each way of naming the language: LC_ALL overrides LANG, and LANGUAGE is not set in either.
japanese() { env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=ja_JP.UTF-8 "$@"; }
english() { env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=C.UTF-8 "$@"; }
overridden() { env -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=ja_JP.UTF-8 LC_ALL=C.UTF-8 "$@"; }

# run HOW WANT_STATUS COMMAND...: exit_status.sh's status of the command run HOW, its output in
# $work/out and $work/err.
run() {
  local how=$1 want=$2
  shift 2
  status "$want" "$how $*" "$how" "$@"
}

# expect FILE TEXT WHAT: FILE holds the line TEXT exactly.
expect() {
  grep -qxF -- "$2" "$1" && pass "$3" || fail "$3: wanted [$2], got [$(cat "$1")]"
}

cd "$fixtures" || exit 1

run japanese 0 "$tessivel" --help
expect "$work/out" "使い方: tessivel COMMAND [OPTION]... FILE..." "--help in Japanese"
expect "$work/out" "  -V, --version   バージョンを表示して終了する" "--help's options in Japanese"
run english 0 "$tessivel" --help
expect "$work/out" "Usage: tessivel COMMAND [OPTION]... FILE..." "--help in English"
run overridden 0 "$tessivel" --help
expect "$work/out" "Usage: tessivel COMMAND [OPTION]... FILE..." "LC_ALL=C.UTF-8 over LANG=ja_JP.UTF-8"
run env 0 env -u LC_ALL -u LANGUAGE LOCPATH="$work/locale" LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8 "$tessivel" --help
expect "$work/out" "使い方: tessivel COMMAND [OPTION]... FILE..." "LC_MESSAGES=ja_JP.UTF-8 alone"
for command in check decode encode map play; do
  run japanese 0 "$tessivel" $command --help
  grep -q "^使い方: tessivel $command " "$work/out" || fail "$command --help is not in Japanese"
done

# Usage errors and failures; the system's own cause comes in Japanese too, in UTF-8.
run japanese 2 "$tessivel" check
expect "$work/err" "tessivel check: 物語が指定されていません" "usage error in Japanese"
expect "$work/err" "'tessivel check --help' で使い方を表示できます。" "the hint in Japanese"
run japanese 2 "$tessivel" check --bogus "$(nine_lines_story)"
expect "$work/err" "tessivel check: '--bogus' というオプションはありません" "a bad option in Japanese"
run japanese 1 "$tessivel" check "$work/missing.txt"
grep -q "^tessivel: $work/missing.txt: 読み込めません: " "$work/err" && ! grep -q '?' "$work/err" &&
  pass "a read failure in Japanese" || fail "a read failure: [$(cat "$work/err")]"
run english 1 "$tessivel" check "$work/missing.txt"
expect "$work/err" "tessivel: $work/missing.txt: cannot read: No such file or directory" \
  "a read failure in English"
: >"$work/empty.txt"
run japanese 1 "$tessivel" play "$work/empty.txt"
expect "$work/err" "tessivel: $work/empty.txt: 物語が空です: 読むものがありません" "play's refusal in Japanese"

# Findings: the message in the language, the FILE:LINE:COLUMN form and the words error and
# warning as they are.
run japanese 0 "$tessivel" check unreachable.txt
grep -qx 'unreachable.txt:3:1: warning: この行は決して表示されません: .*' "$work/out" &&
  pass "a warning in Japanese" || fail "a warning: [$(cat "$work/out")]"
run english 0 "$tessivel" check unreachable.txt
grep -qx 'unreachable.txt:3:1: warning: this line is never shown: .*' "$work/out" &&
  pass "a warning in English" || fail "a warning: [$(cat "$work/out")]"
run japanese 1 "$tessivel" check jump_target_missing.txt
grep -qxF 'jump_target_missing.txt:2:16: error: ジャンプ先 "[prak]" で始まる行がありません: 物語は "You go." で止まります。飛び先になる行は、改行のすぐ後がちょうど "[prak]" で始まっていなければなりません' "$work/out" &&
  pass "an error in Japanese, its target quoted" || fail "an error: [$(cat "$work/out")]"

# The map speaks the author's language too: its nodes, its edges and the findings on them.
run japanese 0 "$tessivel" map unreachable.txt
grep -qF 'n0 [label="はじまり\n1 行目から 2 行目\n' "$work/out" && grep -qF '表示されない行' "$work/out" &&
  grep -qF '3:1: warning: この行は決して表示されません' "$work/out" && pass "the map in Japanese" ||
  fail "the map: [$(head -c 600 "$work/out")]"
run english 0 "$tessivel" map unreachable.txt
grep -qF 'n0 [label="beginning\nlines 1 to 2\n' "$work/out" && grep -qF 'never shown' "$work/out" &&
  pass "the map in English" || fail "the map: [$(head -c 600 "$work/out")]"

# The map's findings wrap where Japanese allows a line to end: a number stays with its unit, and
# no line begins with 。、 or a closing bracket; the stretch that switches a flag says so.
run japanese 0 "$tessivel" map wide_title.txt
finding=$(grep -o '2:31: warning: [^"]*' "$work/out")
if [[ $finding == *"82 桁"* && $finding == *"60 桁"* && $finding == *"(全角文字は"* ]] &&
  ! grep -qE '\\l[。、）」]' <<<"$finding"; then
  pass "a Japanese finding wrapped as a book wraps it: $finding"
else
  fail "a Japanese finding wrapped: [$finding]"
fi
run japanese 0 "$tessivel" map flag_both_ways.txt
grep -qF 'A オフ' "$work/out" && pass "a stretch's flags in Japanese" ||
  fail "the flags of a stretch: [$(head -c 600 "$work/out")]"

# Every finding of every fixture: in the same place and of the same severity in both languages,
# and in Japanese once the story text it quotes is left out.
for story in *.txt; do
  english "$tessivel" check "$story" >"$work/en" 2>&1
  japanese "$tessivel" check "$story" >"$work/ja" 2>&1
  cut -d: -f1-4 "$work/en" >"$work/en.places"
  cut -d: -f1-4 "$work/ja" >"$work/ja.places"
  cmp -s "$work/en.places" "$work/ja.places" ||
    fail "$story: the places differ: [$(cat "$work/en")] [$(cat "$work/ja")]"
  while IFS= read -r finding; do
    message=$(sed -E 's/^[^:]*:[0-9]+:[0-9]+: (error|warning): //; s/"[^"]*"//g' <<<"$finding")
    grep -qP '[\p{Hiragana}\p{Katakana}\p{Han}]' <<<"$message" ||
      fail "$story: a finding without its Japanese: $finding"
  done <"$work/ja"
done
pass "every fixture's findings in Japanese, in the same places"

# The catalogue is found beside the program wherever it was installed, and without one there the
# program speaks English.
mkdir -p "$work/prefix/bin" "$work/prefix/share/locale/ja/LC_MESSAGES" "$work/bare/bin"
cp "$tessivel" "$work/prefix/bin/tessivel"
cp "$tessivel" "$work/bare/bin/tessivel"
cp "$(dirname "$tessivel")/../share/locale/ja/LC_MESSAGES/tessivel.mo" \
  "$work/prefix/share/locale/ja/LC_MESSAGES/" || fail "the build put no catalogue beside tessivel"
run japanese 2 "$work/prefix/bin/tessivel" check
expect "$work/err" "tessivel check: 物語が指定されていません" "the catalogue under another prefix"
if [ ! -e /usr/local/share/locale/ja/LC_MESSAGES/tessivel.mo ]; then
  run japanese 2 "$work/bare/bin/tessivel" check
  expect "$work/err" "tessivel check: no story named" "no catalogue: English"
fi

finish
