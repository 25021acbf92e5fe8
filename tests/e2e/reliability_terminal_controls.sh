#!/usr/bin/env bash
# A story's control characters and a file name's never act on the terminal: in tessivel play and in
# every message that tessivel, tessconv (without a display) and tessplay print. Each program runs
# in a tmux terminal under a marker line, with a story line or a file name that would, if it
# reached the terminal as it stands, set the window title to PWNED, clear the screen, colour the
# text magenta, move the cursor up over the marker and, with a CR, write "RI" over "LEFTSIDE".
# Afterwards the marker, "LEFTSIDE" and the title must be there and no text may be magenta.
# Needs TESSIVEL, TESSCONV and TESSPLAY; tessplay runs on an X server of its own.
source "$(dirname "$0")/lib/reliability_lib.sh"
source "$(dirname "$0")/lib/xsession.sh"
begin_test
: "${TESSIVEL:?}" "${TESSCONV:?}" "${TESSPLAY:?}"
unset DISPLAY WAYLAND_DISPLAY
command -v tmux >/dev/null || skip "tmux is not installed"

work=$WORK

# What code page 932 can carry (ESC, BEL, CR, and U+0080 as the one C1 control it has), and
# what only a UTF-8 text or a file name can (the C1 CSI and a right-to-left override).
hostile=$'\e]2;PWNED\a\e[2J\e[H\e[35mMAGENTA\e[3A\e[2KLEFTSIDE\rRI\u0080'
hostile_utf8="${hostile}"$'\u009b35m\u202e'

# The .tvn of three lines, the first two carrying the controls; and a story text whose jump target
# holds them, so that a finding quotes them.
python3 - "$work" "$hostile" <<'PY'
import sys
work, hostile = sys.argv[1], sys.argv[2]
def codes(text):
    out = []
    for ch in text:
        b = ch.encode("cp932") if ord(ch) > 0x7F and ch != "\x80" else bytes([ord(ch)])
        out.append(b[0] if len(b) == 1 else (b[0] * 256 + b[1]) - 65536)
    return out
script = "first " + hostile + "\r\nsecond あ" + hostile + "\r\nthird\r\n"
open(work + "/story.tvn", "w").write("".join(f"{c} " for c in codes(script)))
PY
printf 'start >> [%s]\r\n[end] the end :: END\r\n' "$hostile_utf8" >"$work/story.txt"

# After a run in the terminal: nothing the story or the name holds has acted on it. With "shown",
# the text must also be on the screen (a message need not repeat a name it does not need).
check_harmless() {
  local what=$1 shown=${2:-} screen coloured title
  screen=$(term_screen)
  coloured=$(term_screen -e)
  title=$(term_title)
  local bad=()
  [[ $screen == *MARKER-TOP* ]] || bad+=("the marker line was erased or scrolled off")
  if [[ $screen != *LEFTSIDE* ]]; then
    [[ $screen == *FTSIDE* ]] && bad+=("a CR wrote RI over LEFTSIDE")
    [ -n "$shown" ] && bad+=("the text is not shown")
  fi
  [ "$title" != PWNED ] || bad+=("the window title was set to PWNED")
  printf '%s' "$coloured" | grep -q $'\e\[[0-9;]*35m' && bad+=("text was coloured magenta")
  if [ ${#bad[@]} -eq 0 ]; then
    pass "$what: $(printf '%s\n' "$screen" | grep -F -e LEFTSIDE -e tessplay: | head -n1 | cut -c1-110)"
  else
    fail "$what: $(IFS=';'; echo "${bad[*]}"). Screen:"$'\n'"$screen"
  fi
}

# Runs a command under the marker in a fresh terminal, to its end.
run_in_terminal() {
  term_start 160 40 bash -c 'echo MARKER-TOP; exec "$@"' _ "$@"
  term_wait "exit status" 20 || fail "$* did not end: $(term_screen)"
}

# --- tessivel play: the line on the screen and in the window title --------------------------
term_start 160 40 bash -c 'echo MARKER-TOP; exec "$@"' _ "$TESSIVEL" play "$work/story.tvn"
if term_wait "first" 10; then
  sleep 0.3
  check_harmless "tessivel play, first line" shown
  term_keys Down
  term_wait "second" 5 || fail "tessivel play: Down did not show the second line"
  sleep 0.3
  check_harmless "tessivel play, second line" shown
  term_keys Down
  term_wait "third" 5 || fail "tessivel play: Down did not show the third line"
  term_quit q && [ "$TERM_STATUS" = 0 ] || fail "tessivel play: q did not end it with status 0: $(term_screen)"
else
  fail "tessivel play: the first line did not come: $(term_screen)"
fi

# --- tessivel's messages: findings that quote the story, file names ---------------------------
run_in_terminal "$TESSIVEL" check "$work/story.txt"
check_harmless "tessivel check, a finding quoting the story" shown
run_in_terminal "$TESSIVEL" decode "$work/story.tvn"
check_harmless "tessivel decode to the terminal" shown
run_in_terminal "$TESSIVEL" check "$work/missing ${hostile_utf8}.tvn"
check_harmless "tessivel check, a file name that cannot be read"
run_in_terminal "$TESSIVEL" encode "$work/not a story ${hostile_utf8}.tvn"
check_harmless "tessivel encode, a file name that is no story text"
run_in_terminal "$TESSIVEL" "${hostile_utf8}"
check_harmless "tessivel, an unknown command"

# --- tessconv's messages without a display: the file name -----------------------------------
run_in_terminal "$TESSCONV" "$work/missing ${hostile_utf8}.txt"
check_harmless "tessconv, a story text that cannot be read"
touch "$work/long ${hostile_utf8}.txt"
python3 -c 'import sys; open(sys.argv[1], "w").write("a" * 40000)' "$work/long ${hostile_utf8}.txt"
run_in_terminal "$TESSCONV" "$work/long ${hostile_utf8}.txt"
check_harmless "tessconv, a line too long in a story text"

# --- tessplay's messages on its command line, with a display to start on -------------------
start_x_session
run_in_terminal "$TESSPLAY" "--${hostile_utf8}"
check_harmless "tessplay, an unknown option"
run_in_terminal "$TESSPLAY" "$work/a ${hostile_utf8}.tvn" "$work/b ${hostile_utf8}.tvn"
check_harmless "tessplay, two stories named"

finish
