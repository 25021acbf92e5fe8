#!/usr/bin/env bash
# Nothing typed on a command line reaches standard error raw: an escape sequence (ESC, CSI, OSC,
# BEL, CR, and the C1 CSI and NEL in UTF-8 and as a lone byte) given to every option of tessivel's
# commands, of tessplay and of tessconv, and as a file name, comes back in caret notation or as
# U+FFFD; so do Qt's own warnings, which quote what they were given as it stands. Each program's
# options are read from its --help, and an option the table does not try fails the test.
# Needs TESSIVEL, TESSCONV and TESSPLAY; tessplay runs on Qt's offscreen platform.
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
: "${TESSIVEL:?}" "${TESSCONV:?}" "${TESSPLAY:?}"
unset DISPLAY WAYLAND_DISPLAY
work=$WORK

h=$'\e]0;pwned\a\e[2J\e[31m\rRI\u009b2J\u0085\x9b'
printf 'start >> [x]\r\n[x] the end :: END\r\n' >"$work/story.txt"
"$TESSIVEL" encode "$work/story.txt" || fail "the fixture story does not encode"
missing="$work/missing $h"
# A folder that is not there, so that an output named in it cannot be written.
nowhere="$work/nowhere $h"

# clean WHAT FILE: FILE is UTF-8 with something said, and holds no control but LF and TAB.
clean() {
  python3 - "$2" "$1" <<'PY' && pass "$1" || failures=$((failures + 1))
import sys, unicodedata
path, what = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
try:
    text = data.decode("utf-8")
except UnicodeDecodeError as e:
    print(f"FAIL: {what}: standard error is not UTF-8 ({e}): {data!r}"); sys.exit(1)
bad = sorted({f"U+{ord(c):04X}" for c in text
              if (ord(c) < 0x20 and c not in "\n\t") or 0x7F <= ord(c) <= 0x9F})
if not text.strip():
    print(f"FAIL: {what}: nothing said on standard error"); sys.exit(1)
if bad:
    print(f"FAIL: {what}: raw {' '.join(bad)} on standard error: {data!r}"); sys.exit(1)
PY
}

# Runs a command that ends by itself, its standard error in $work/err, and checks it.
ended() {
  local what=$1
  shift
  "$@" </dev/null >"$work/out" 2>"$work/err"
  clean "$what" "$work/err"
}

# Runs tessplay until it has said something on standard error, or ended; what it said is
# checked. A window it went on to show (the message box of a story that cannot be read, the strip
# of a key that could not be grabbed) is ended then.
said() {
  local what=$1
  shift
  until_said '^tessplay: ' "$TESSPLAY" -platform offscreen "$@"
  clean "$what" "$work/err"
}

tried=" "
# try PROGRAM OPTION: OPTION of PROGRAM is tried.
try() { tried+="$1$2 "; }

# --- tessivel: every option of every command, and the file names ------------------------------
ended "tessivel, an unknown command" "$TESSIVEL" "$h"
for command in check decode encode map play; do
  ended "tessivel $command, an unknown long option" "$TESSIVEL" $command "--$h" "$work/story.txt"
  ended "tessivel $command, an unknown short option" "$TESSIVEL" $command "-$h" "$work/story.txt"
done
while IFS='|' read -r command option value; do
  try "$command" "$option"
  for kind in txt tvn; do
    if [ -z "$value" ]; then
      ended "tessivel $command ${option:-without options}, a .$kind named" "$TESSIVEL" $command \
        $option "$missing.$kind"
    else
      given=${value//HOSTILE/$h}
      given=${given//NOWHERE/$nowhere}
      ended "tessivel $command $option VALUE, a .$kind" "$TESSIVEL" $command "$option" "$given" \
        "$work/story.$kind"
      ended "tessivel $command $option=VALUE, a .$kind" "$TESSIVEL" $command "$option=$given" \
        "$work/story.$kind"
    fi
  done
done <<'OPTIONS'
check||
check|--quiet|
decode||
decode|--encoding|HOSTILE
decode|--output|NOWHERE/out.txt
encode||
encode|--force|
map||
map|--output|NOWHERE/map.dot
map|--format|HOSTILE
map|--layout|HOSTILE
play||
play|--resume|
play|--watch|
play|--book|
OPTIONS
for command in check decode encode map play; do
  for option in $("$TESSIVEL" $command --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    [ "$option" = --help ] || [[ $tried == *" $command$option "* ]] ||
      fail "tessivel $command $option is in its --help but not tried here"
  done
done

# --- tessconv without a display: its one argument, the file name -----------------------------
ended "tessconv, a story text that cannot be read" "$TESSCONV" "$missing.txt"
ended "tessconv, an option-like name" "$TESSCONV" "--$h"

# --- tessplay: every option, the file name, and Qt's own options ------------------------------
said "tessplay, an unknown option" "--$h"
said "tessplay, two stories" "$missing.tvn" "$missing.txt"
said "tessplay, a story text that cannot be read" "$missing.txt"
while IFS='|' read -r option; do
  try tessplay "$option"
  case $option in
    --auto)
      said "tessplay $option VALUE" "$option" "$h"
      said "tessplay $option=VALUE" "$option=$h"
      ;;
    --hide-key)
      said "tessplay $option VALUE" "$option" "$h" "$work/story.tvn"
      said "tessplay $option=VALUE" "$option=$h" "$work/story.tvn"
      ;;
    --decoy)
      said "tessplay $option VALUE" "$option" "$h" "$missing.txt"
      said "tessplay $option=VALUE" "$option=$h" "$missing.txt"
      ;;
    *) said "tessplay $option" "$option" "$missing.txt" ;;
  esac
done <<'OPTIONS'
--auto
--hide-key
--decoy
--resume
--on-top
--watch
--book
OPTIONS
for option in $("$TESSPLAY" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  [ "$option" = --help ] || [ "$option" = --version ] || [[ $tried == *" tessplay$option "* ]] ||
    fail "tessplay $option is in its --help but not tried here"
done
# Qt's own: a display that is not there is said before Qt starts; a style Qt does not know, by Qt.
"$TESSPLAY" -display "$h" </dev/null >"$work/out" 2>"$work/err"
clean "tessplay -display VALUE" "$work/err"
said "tessplay -style VALUE, Qt's own warning" -style "$h" --auto "$h"
grep -q "^QApplication: invalid style override '^\[\]0;pwned^G" "$work/err" &&
  pass "Qt's warning, its controls shown" || fail "Qt's warning: $(cat -v "$work/err")"

finish
