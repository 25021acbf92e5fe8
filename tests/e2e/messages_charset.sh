#!/usr/bin/env bash
# Under a locale whose character set is not UTF-8 (ja_JP.eucJP), every message of the three
# programs is still one character set, UTF-8, as their own texts, story lines and file names are:
# the C library's causes (strerror), which it would give in EUC-JP, come in UTF-8 too, in the
# locale's language. The locale is made here, in the test's own folder.
# Needs TESSIVEL, TESSCONV and TESSPLAY; tessplay runs on Qt's offscreen platform.
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
: "${TESSIVEL:?}" "${TESSCONV:?}" "${TESSPLAY:?}"
unset DISPLAY WAYLAND_DISPLAY
work=$WORK

mkdir -p "$work/locale"
localedef -i ja_JP -f EUC-JP "$work/locale/ja_JP.eucJP" 2>"$work/localedef.err" ||
  { fail "localedef cannot make ja_JP.eucJP: $(cat "$work/localedef.err")"; finish; }
# A command, not a function: run in the background it is the program itself (env execs it).
euc=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=ja_JP.eucJP)
# The C library's own cause, in Japanese (libc-l10n, which locales brings).
enoent="そのようなファイルやディレクトリはありません"

printf 'start >> [x]\r\n[x] the end :: END\r\n' >"$work/story.txt"
"$TESSIVEL" encode "$work/story.txt" || fail "the fixture story does not encode"
mkdir "$work/folder.txt"

# utf8 WHAT WANT: $work/err is all UTF-8 and holds WANT.
utf8() {
  if ! iconv -f UTF-8 -t UTF-8 "$work/err" >/dev/null 2>&1; then
    fail "$1: not all UTF-8: $(od -c "$work/err" | head -n 8)"
  elif ! grep -qF -- "$2" "$work/err"; then
    fail "$1: wanted [$2], got [$(cat "$work/err")]"
  else
    pass "$1: $(head -n 1 "$work/err")"
  fi
}

# What each program says, and what of it must be there (the cause, or the program's own words).
while IFS='|' read -r what want command; do
  eval "\"\${euc[@]}\" $command" </dev/null >"$work/out" 2>"$work/err"
  utf8 "$what" "${want//ENOENT/$enoent}"
done <<'CASES'
tessivel check, a file not there|読み込めません: ENOENT|"$TESSIVEL" check "$work/missing.txt"
tessivel decode, a .tvn not there|読み込めません: ENOENT|"$TESSIVEL" decode "$work/missing.tvn"
tessivel decode, an output nowhere|書き込めません: ENOENT|"$TESSIVEL" decode -o "$work/nowhere/out.txt" "$work/story.tvn"
tessivel encode, a story not there|ENOENT|"$TESSIVEL" encode "$work/missing.txt"
tessivel map, a story not there|ENOENT|"$TESSIVEL" map "$work/missing.txt"
tessivel play, a story not there|ENOENT|"$TESSIVEL" play "$work/missing.txt"
tessivel check, a usage error|物語が指定されていません|"$TESSIVEL" check
tessconv, a story text not there|ファイルが見つかりません|"$TESSCONV" "$work/missing.txt"
tessconv, a folder|フォルダーです|"$TESSCONV" "$work/folder.txt"
tessplay, a usage error|不明なオプション --bogus|"$TESSPLAY" -platform offscreen --bogus
CASES

# tessplay names the cause of a story text it cannot read on standard error, with Qt started
# (which takes the locale's character set), and shows a box until it is ended.
until_said '^tessplay: ' "${euc[@]}" "$TESSPLAY" -platform offscreen "$work/missing.txt"
utf8 "tessplay, a story text not there" "読み込めません: 「$enoent」"

finish
