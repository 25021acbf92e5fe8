#!/usr/bin/env bash
# tessconv named a file on its command line: the conversion runs without the window, its boxes
# stand on their own and are answered with keys, and the exit status tells whether a .tvn was
# written. Without a display the same conversion talks on the terminal instead.
source "$(dirname "$0")/lib/converter_lib.sh"
begin_test

start_x_session
printf '\x82\xa0\r\n' >"$WORK/story.txt"  # "あ" in code page 932

# Runs tessconv with the arguments given, answers nothing, and checks its exit status.
expect_status() {
  local want=$1
  shift
  start_converter "$@"
  wait_exit "$CONV_PID"
  [ "$EXIT_STATUS" = "$want" ] || fail "tessconv $* ended with [$EXIT_STATUS], want $want"
}

# Checks that tessconv, now showing a box, never showed its window.
expect_no_window() {
  local win
  for win in $(xdotool search --onlyvisible --pid "$CONV_PID" 2>/dev/null); do
    [ "$(title_of "$win")" = "TSファイル変換" ] && fail "the window was shown ($1)"
  done
  return 0
}

# A new .tvn: written at once, nothing shown, status 0.
expect_status 0 "$WORK/story.txt"
[ "$(cat "$WORK/story.tvn")" = "-32096 13 10 " ] || fail "story.tvn holds [$(cat "$WORK/story.tvn")]"

# An existing .tvn: the question on its own; Return is Yes, the default.
printf 'A' >"$WORK/story.txt"
start_converter "$WORK/story.txt"
expect_box "$CONV_PID" "上書きしますか" >/dev/null
expect_no_window "question"
shot converter-command-line-question
press Return
wait_exit "$CONV_PID"
[ "$EXIT_STATUS" = 0 ] || fail "Yes did not end with status 0"
[ "$(cat "$WORK/story.tvn")" = "65 13 10 " ] || fail "Yes did not replace the .tvn"

# No keeps it, and the status says that nothing was written.
printf 'B' >"$WORK/story.txt"
start_converter "$WORK/story.txt"
expect_box "$CONV_PID" "上書きしますか" >/dev/null
press alt+n
wait_exit "$CONV_PID"
[ "$EXIT_STATUS" = 1 ] || fail "No did not end with status 1"
[ "$(cat "$WORK/story.tvn")" = "65 13 10 " ] || fail "No changed the .tvn"

# Names that are not story texts get the message and OK: a .tvn, a trailing blank, only quotes.
for arguments in "$WORK/story.tvn" "$WORK/story.txt " '""'; do
  start_converter "$arguments"
  expect_box "$CONV_PID" "このファイルはテキストファイルではありません。" >/dev/null
  expect_no_window "message"
  press Return
  wait_exit "$CONV_PID"
  [ "$EXIT_STATUS" = 1 ] || fail "[$arguments] did not end with status 1"
done

# --help and --version alone are answered on standard output, with a display or without one,
# and no window or box comes up.
for display in "$DISPLAY" ""; do
  for option in --help --version; do
    status=0
    DISPLAY=$display timeout 20 "$TESSCONV" "$option" >"$WORK/out" 2>"$WORK/err" || status=$?
    [ "$status" = 0 ] || fail "$option (display [$display]) ended with [$status]"
    [ -s "$WORK/err" ] && fail "$option (display [$display]) said on standard error: $(cat "$WORK/err")"
  done
done
"$TESSCONV" --help | grep -q '^Usage: tessconv \[FILE.txt\]$' || fail "--help printed no usage line"
"$TESSCONV" --version | grep -qx "tessconv (Tessivel) 2.0.1" || fail "--version: [$("$TESSCONV" --version)]"
# Help that cannot be written (a full disk) is a failure, said on standard error.
for option in --help --version; do
  status=0
  "$TESSCONV" "$option" >/dev/full 2>"$WORK/err" || status=$?
  [ "$status" = 1 ] || fail "$option to a full disk ended with [$status]"
  grep -qx 'tessconv: standard output: cannot write: "No space left on device"' "$WORK/err" ||
    fail "$option to a full disk said [$(cat "$WORK/err")]"
done
# A file really named --help is reached as ./--help: a name, not a story text, so the message.
touch "$WORK/--help"
(cd "$WORK" && exec "$TESSCONV" ./--help >>"$WORK/converter.log" 2>&1) &
CONV_PID=$!
remember_pid "$CONV_PID"
expect_box "$CONV_PID" "このファイルはテキストファイルではありません。" >/dev/null
press Return
wait_exit "$CONV_PID"
[ "$EXIT_STATUS" = 1 ] || fail "./--help ended with [$EXIT_STATUS], want 1"
# A story text whose name begins like the option is converted as always.
printf 'H' >"$WORK/--help.txt"
expect_status 0 "$WORK/--help.txt"
[ "$(cat "$WORK/--help.tvn")" = "72 13 10 " ] || fail "--help.txt was not converted"

# The arguments are one path, quotes removed and blanks kept, as a shell hands "a b.txt" over.
printf 'C' >"$WORK/my story.txt"
expect_status 0 "\"$WORK/my" "story.txt\""
[ "$(cat "$WORK/my story.tvn")" = "67 13 10 " ] || fail "the quoted path was not converted"

# A line too long for one .tvn line: the box names the file and the line; nothing is written.
python3 -c 'import sys; sys.stdout.write("ok\r\n" + "x" * 32766 + "\r\n")' >"$WORK/long.txt"
start_converter "$WORK/long.txt"
expect_box "$CONV_PID" "ファイルを変換できません。*long.txt*2 行目が長すぎます*" like >/dev/null
shot converter-command-line-long-line
press Return
wait_exit "$CONV_PID"
[ "$EXIT_STATUS" = 1 ] || fail "a long line did not end with status 1"
[ -e "$WORK/long.tvn" ] && fail "a long line left a .tvn"

# No display: the same conversion, with plain text on standard error.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY "$TESSCONV" "$@"; }
rm -f "$WORK/story.tvn"
nodisplay "$WORK/story.txt" </dev/null 2>"$WORK/err" || fail "no display: a new .tvn failed"
[ "$(cat "$WORK/story.tvn")" = "66 13 10 " ] || fail "no display: wrong .tvn"
[ -s "$WORK/err" ] && fail "no display: success said [$(cat "$WORK/err")]"

printf 'D' >"$WORK/story.txt"
status=0
nodisplay "$WORK/story.txt" </dev/null 2>"$WORK/err" || status=$?
[ "$status" = 1 ] || fail "no display: the question without a terminal ended with [$status]"
grep -q '上書きしますか' "$WORK/err" || fail "no display: the question was not asked [$(cat "$WORK/err")]"
[ "$(cat "$WORK/story.tvn")" = "66 13 10 " ] || fail "no display: no terminal, yet the .tvn was replaced"

# On a terminal only y or yes is Yes.
for answer in no Y "" yes; do
  printf '%s\n' "$answer" >"$WORK/answer"
  status=0
  script -qec "env -u DISPLAY -u WAYLAND_DISPLAY '$TESSCONV' '$WORK/story.txt'" /dev/null \
    <"$WORK/answer" >"$WORK/err" 2>&1 || status=$?
  want=1; [ "$answer" = yes ] && want=0
  [ "$status" = "$want" ] || fail "terminal answer [$answer] ended with [$status]: $(cat "$WORK/err")"
done
[ "$(cat "$WORK/story.tvn")" = "68 13 10 " ] || fail "terminal yes did not replace the .tvn"

status=0
nodisplay "$WORK/story.tvn" 2>"$WORK/err" || status=$?
[ "$status" = 1 ] || fail "no display: not a text ended with [$status]"
[ "$(cat "$WORK/err")" = "tessconv: このファイルはテキストファイルではありません。" ] ||
  fail "no display: message [$(cat "$WORK/err")]"

# A display that nobody serves counts as none: the conversion still runs.
rm -f "$WORK/story.tvn"
DISPLAY=:987 "$TESSCONV" "$WORK/story.txt" </dev/null 2>"$WORK/err" || fail "dead display: [$(cat "$WORK/err")]"
[ "$(cat "$WORK/story.tvn")" = "68 13 10 " ] || fail "dead display: wrong .tvn"

finish
