#!/usr/bin/env bash
# Fails when a translated man page has fallen behind the English one: each must name the same
# long options and hold the same commands (.SS sections), so that a command or an option added to
# the English page is not missing from the other.
# Usage: check_man_pages.sh ENGLISH.6.in TRANSLATED.6.in...
set -u
english=$1
shift
options() { grep -o '\\-\\\?-[a-z][a-z-]*' "$1" | sed 's/\\//g' | sort -u; }
commands() { sed -n 's/^\.SS //p' "$1"; }
status=0
for page in "$@"; do
  if ! diff <(options "$english") <(options "$page") >/dev/null; then
    echo "$page: the options differ from $english's (< only there, > only here):"
    diff <(options "$english") <(options "$page") | grep '^[<>]'
    status=1
  fi
  if ! diff <(commands "$english") <(commands "$page") >/dev/null; then
    echo "$page: the commands differ from $english's: [$(commands "$english" | tr '\n' ' ')] [$(commands "$page" | tr '\n' ' ')]"
    status=1
  fi
done
[ "$status" = 0 ] && echo "$# translated page(s) in step with $english"
exit "$status"
