#!/usr/bin/env bash
# Every shell library of the end-to-end tests only defines functions when it is sourced: no
# variable, shell option or trap changes and no file or folder appears, so that any of them can
# be sourced together and the test alone decides, with begin_test, what is set up.
source "$(dirname "$0")/lib/harness.sh"
begin_test
# The libraries are the scripts in lib/. A script beside the tests without a "#!" line is one
# that is not run: a library left outside lib/, where this check would not see it.
libraries=$(cd "$E2E_DIR/lib" && echo *.sh)
for file in "$E2E_DIR"/*.sh; do
  [ "$(head -c 2 "$file")" = '#!' ] || fail "${file##*/} has no #! line: a library belongs in lib/"
done

# What a shell holds besides its functions: variables (less those bash changes by itself),
# options, traps, its folder and umask.
state_of_shell() {
  declare -p | grep -Ev '^declare -[-a-zA-Z]* (BASH_[A-Z_]*|BASHPID|BASHOPTS|SHELLOPTS|_|RANDOM|SRANDOM|SECONDS|LINENO|EPOCHREALTIME|EPOCHSECONDS|FUNCNAME|PIPESTATUS|OLDPWD|PWD)='
  set -o
  shopt
  trap -p
  echo "folder $(pwd)"
  echo "umask $(umask)"
}

for library in $libraries; do
  empty="$WORK/$library.d"
  mkdir "$empty"
  # A fresh shell, in an empty folder that is also its TMPDIR.
  diff=$(cd "$empty" && env -i PATH="$PATH" HOME="$empty" TMPDIR="$empty" bash --norc --noprofile -c '
    '"$(declare -f state_of_shell)"'
    state_of_shell >"$TMPDIR/../before.$$"
    if source "$1" >/dev/null 2>&1; then
      state_of_shell | diff "$TMPDIR/../before.$$" - | grep "^[<>]"
    else
      echo "sourcing it fails"
    fi
    rm -f "$TMPDIR/../before.$$"
    echo "(the shell went on)"
    ' _ "$E2E_DIR/lib/$library")
  made=$(ls -A "$empty")
  if [ "${diff##*$'\n'}" != "(the shell went on)" ]; then
    fail "sourcing $library ends the shell: $diff"
  elif diff=${diff%"(the shell went on)"} && [ -n "$diff" ]; then
    fail "sourcing $library changes the shell: $diff"
  elif [ -n "$made" ]; then
    fail "sourcing $library makes [$made]"
  else
    pass "sourcing $library only defines"
  fi
done
[ -n "$libraries" ] || fail "no libraries found in $E2E_DIR/lib"
finish
