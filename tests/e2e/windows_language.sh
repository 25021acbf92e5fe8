#!/usr/bin/env bash
# tessplay and tessconv in their user's language, as tessivel: their help and every line on
# standard error in Japanese under a Japanese locale and in English elsewhere, from the catalogue
# found beside each program. A cause of the system's own stands quoted in the sentence, so that it
# does not change the sentence's language. The Japanese locale is made here, in the test's folder.
# Needs TESSPLAY and TESSCONV; tessplay runs on Qt's offscreen platform.
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
: "${TESSPLAY:?}" "${TESSCONV:?}"
unset DISPLAY WAYLAND_DISPLAY
work=$WORK

mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>"$work/localedef.err" ||
  { fail "localedef cannot make ja_JP.UTF-8: $(cat "$work/localedef.err")"; finish; }
# Commands, not functions: run in the background each is the program itself (env execs it).
ja=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=ja_JP.UTF-8)
en=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=C.UTF-8)
japanese() { "${ja[@]}" "$@"; }
english() { "${en[@]}" "$@"; }
overridden() { env -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=ja_JP.UTF-8 LC_ALL=C.UTF-8 "$@"; }

# HOW|STATUS|STREAM|LINE|COMMAND: the command run HOW ends with STATUS, and its STREAM (out or
# err) holds LINE exactly.
while IFS='|' read -r how want stream line command; do
  [ -n "$how" ] || continue
  eval "status \"$want\" \"$how: $command\" $how $command" </dev/null
  grep -qxF -- "$line" "$work/$stream" && pass "$how: [$line]" ||
    fail "$how $command: wanted [$line] on standard ${stream/err/error}, got [$(cat "$work/$stream")]"
done <<'CASES'
japanese|0|out|使い方: tessplay [OPTION]... [FILE]|"$TESSPLAY" --help
japanese|0|out|  --on-top          ウィンドウをほかのウィンドウより上に置く|"$TESSPLAY" --help
english|0|out|Usage: tessplay [OPTION]... [FILE]|"$TESSPLAY" --help
overridden|0|out|  --on-top          keep the window above the other windows|"$TESSPLAY" --help
japanese|2|err|tessplay: 不明なオプション --bogus|"$TESSPLAY" -platform offscreen --bogus
english|2|err|tessplay: unknown option --bogus|"$TESSPLAY" -platform offscreen --bogus
japanese|2|err|tessplay: --auto に指定できるのは 0.5 から 86400 の秒数 (2 や 1.5 など) で、0.1 ではありません|"$TESSPLAY" -platform offscreen --auto 0.1
japanese|1|err|tessplay: ウィンドウを表示するディスプレイがありません: DISPLAY が設定されていません|"$TESSPLAY"
english|1|err|tessplay: no display to show the window on: DISPLAY is not set|"$TESSPLAY"
japanese|0|out|使い方: tessconv [FILE.txt]|"$TESSCONV" --help
japanese|0|out|      --version   バージョンを表示して終了する|"$TESSCONV" --help
english|0|out|Usage: tessconv [FILE.txt]|"$TESSCONV" --help
japanese|1|err|tessconv: ウィンドウを表示するディスプレイがありません: X ディスプレイ ":987" が応答しません|env DISPLAY=:987 "$TESSCONV"
english|1|err|tessconv: no display to show the window on: the X display ":987" does not answer|env DISPLAY=:987 "$TESSCONV"
CASES

# A cause of the system's own, quoted: in a Japanese sentence whatever language the C library gives
# it in (with no Japanese of the C library's installed it is English).
mkdir "$work/folder.txt"
until_said '^tessplay: ' "${ja[@]}" "$TESSPLAY" -platform offscreen "$work/folder.txt"
grep -qE "^tessplay: $work/folder.txt: 読み込めません: 「[^」]+」\$" "$work/err" &&
  pass "the system's cause quoted in a Japanese sentence: $(cat "$work/err")" ||
  fail "the system's cause: [$(cat "$work/err")]"
until_said '^tessplay: ' "${en[@]}" "$TESSPLAY" -platform offscreen "$work/folder.txt"
grep -qxF "tessplay: $work/folder.txt: cannot read: \"Is a directory\"" "$work/err" &&
  pass "the system's cause quoted in an English sentence" || fail "the system's cause: [$(cat "$work/err")]"

finish
