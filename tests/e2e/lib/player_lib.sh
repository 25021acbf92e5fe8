# Sourced by the player's end-to-end tests: starting tessplay in a private X session, reading its
# windows and boxes back from the X server, and typing into its dialog as a reader would.
#
#   source tests/e2e/lib/player_lib.sh      # also sources xsession.sh and harness.sh
#   begin_test; start_x_session
#   story=$(make_story NAME LINE...)        # a .tvn of those lines in $WORK (needs TVN_ENCODE)
#   start_player [ARGS...]                  # TESSPLAY, ended with the test; sets PLAYER_PID and PLAYER_WIN
#   expect_title "text"                     # the main window's title, checked after a key
#   box=$(window_titled "$PLAYER_PID" "エラー")  # a window of the player with that title
#   text_of_box                             # the text of the focused message box (xsession.sh)

source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# A .tvn made from the lines given, a story text in UTF-8 with CR LF line ends, as the converter
# writes it.
make_story() {
  : "${TVN_ENCODE:?TVN_ENCODE must name the story encoder}"
  local name=$1
  shift
  printf '%s\r\n' "$@" >"$WORK/$name.txt"
  "$TVN_ENCODE" "$WORK/$name.txt" "$WORK/$name"
  echo "$WORK/$name"
}

# The player's main window: its one window that stands for itself, not for another (a box or
# the dialog, which may come up first when a file is opened at start).
main_window_of_pid() {
  local i win
  window_of_pid "$1" >/dev/null || return 1
  for i in $(seq 100); do
    for win in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      xprop -id "$win" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' || { echo "$win"; return 0; }
    done
    sleep 0.05
  done
  echo "no main window for pid $1" >&2
  return 1
}

start_player() {
  : "${TESSPLAY:?TESSPLAY must name the tessplay program}"
  "$TESSPLAY" "$@" >"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  remember_pid "$PLAYER_PID"
  PLAYER_WIN=$(main_window_of_pid "$PLAYER_PID") && return 0
  _no_player_window "$@"
}

# A player that shows no window ends the test with what it was doing: every check after would
# only repeat the fault.
_no_player_window() {
  local state status=0
  if kill -0 "$PLAYER_PID" 2>/dev/null; then
    state="still running, in $(cat "/proc/$PLAYER_PID/wchan" 2>/dev/null), its last files open:"
    state+=$(ls -l "/proc/$PLAYER_PID/fd" 2>/dev/null | awk '{ print " " $NF }' | tail -n 5 | tr -d '\n')
  else
    wait "$PLAYER_PID" || status=$?
    state="ended with status $status"
  fi
  fail "tessplay $* shows no window ($state); it said: [$(head -c 2000 "$WORK/player.log")]"
  # What the display holds: the program's windows, mapped or not and managed or not, and whether
  # the window manager (which maps them) still answers.
  echo "window manager: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1); $(ps -o pid=,stat=,wchan:20=,cmd= -p "${WM_PID:-1}" 2>&1)" >&2
  for win in $(xdotool search --pid "$PLAYER_PID" 2>/dev/null); do
    echo "$win on $DISPLAY: $(xwininfo -id "$win" | awk '/Map State/ { print $3 }')" >&2
    xprop -id "$win" WM_STATE _NET_WM_STATE WM_HINTS _NET_WM_NAME WM_TRANSIENT_FOR 2>&1 | sed "s/^/$win: /" >&2
  done
  xwininfo -root -children 2>&1 | tail -n +6 | head -n 20 >&2
  finish
}

# A wrong title ends the test: what follows would only repeat the fault.
expect_title() {
  wait_title "$PLAYER_WIN" "$1" && return 0
  fail "title after ${2:-the last key}"
  finish
}

# Presses a key and checks the main window's title afterwards.
key_then_title() {
  press "$1"
  expect_title "$2" "$1"
}

# What the focused text box holds, read by selecting it all and copying it.
text_of_field() {
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  press ctrl+a
  press ctrl+c
  xclip -selection clipboard -o 2>/dev/null
}

# Opens the story at $1 through the dialog that is up, typing its path as a reader would.
type_into_dialog() {
  window_titled "$PLAYER_PID" "ファイルを開く" >/dev/null || { fail "no open-file dialog"; return 1; }
  # xdotool types a character that the keymap lacks by remapping a spare key, and a program
  # that reads the keymap late may take the key for the character before: check what arrived
  # and type it again if need be.
  local delay=50 attempt typed=""
  printf '%s' "$1" | LC_ALL=C grep -q '[^ -~]' && delay=150
  for attempt in 1 2 3; do
    press ctrl+a
    xdotool type --delay "$delay" "$1"
    typed=$(text_of_field)
    [ "$typed" = "$1" ] && break
    echo "typed [$typed] for [$1], typing again" >&2
  done
  [ "$typed" = "$1" ] || fail "could not type [$1] into the dialog"
  press Return
  window_gone "$PLAYER_PID" "ファイルを開く" || fail "the dialog stayed open"
}

# Dismisses the error box, checking its title and text first.
expect_error_box() {
  local box text
  box=$(window_titled "$PLAYER_PID" "エラー") || { fail "no error box ($1)"; return 1; }
  text=$(text_of_box)
  [ "$text" = "ファイルが開けません" ] || fail "error box text [$text] ($1)"
  press Return
  window_gone "$PLAYER_PID" "エラー" || fail "the error box stayed open ($1)"
}
