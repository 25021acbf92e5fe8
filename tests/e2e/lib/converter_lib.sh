# Sourced by tessconv's end-to-end tests: starting tessconv in a private X session, reading its
# windows and boxes back from the X server, answering boxes with keys, and dragging files onto
# its window from another program through the X drag-and-drop protocol.
#
#   source tests/e2e/lib/converter_lib.sh      # also sources xsession.sh and harness.sh
#   begin_test; start_x_session
#   start_converter [ARGS...]                  # TESSCONV, ended with the test; sets CONV_PID (and CONV_WIN with no ARGS)
#   box=$(window_titled "$CONV_PID" tessconv)  # a window of tessconv with that title
#   text_of_box / buttons_of_box               # what the focused message box says and offers
#   wait_exit "$CONV_PID"                      # sets EXIT_STATUS when the program has ended
#   (window_titled, text_of_box and wait_exit come from xsession.sh)
#   drag_files X Y FILE...                     # drags FILE... from DRAG_SOURCE and drops at X,Y;
#                                              # sets DRAGGED to "dropped" or "refused"

source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# Screenshots are kept in $CONVERTER_SHOTS when it names a folder, to be looked at.
shot() { [ -n "${CONVERTER_SHOTS:-}" ] && import -window root "$CONVERTER_SHOTS/$1.png"; return 0; }

start_converter() {
  : "${TESSCONV:?TESSCONV must name the tessconv program}"
  "$TESSCONV" "$@" >>"$WORK/converter.log" 2>&1 &
  CONV_PID=$!
  remember_pid "$CONV_PID"
  if [ $# -eq 0 ]; then CONV_WIN=$(window_of_pid "$CONV_PID"); fi
}

# The buttons of the focused message box, as its copy lists them, without the spaces after them.
buttons_of_box() { box_section 3 | sed 's/ *$//'; }

# The box of process $1 titled tessconv: checks that its text is $2 (exactly, or as a pattern
# when $3 is "like"), then leaves it up and prints its window.
expect_box() {
  local pid=$1 want=$2 how=${3:-exact} box text
  box=$(window_titled "$pid" tessconv) || { fail "no box for [$want]"; return 1; }
  text=$(text_of_box)
  if [ "$how" = like ]; then
    [[ "$text" == $want ]] || fail "box text [$text], want like [$want]"
  else
    [ "$text" = "$want" ] || fail "box text [$text], want [$want]"
  fi
  echo "$box"
}

# Drags FILE... from a separate drag-source program and drops them at screen point X,Y, moving
# the pointer the way a hand does. Sets DRAGGED to what the source was told: "dropped" or
# "refused" (empty when it was told nothing). The target fetches the files from the source after
# the drop, so the source stays until the next drag or the test's end.
drag_files() {
  : "${DRAG_SOURCE:?DRAG_SOURCE must name the drag source program}"
  local tx=$1 ty=$2
  shift 2
  [ -n "${DRAG_SOURCE_PID:-}" ] && end_process "$DRAG_SOURCE_PID"
  local out="$WORK/drag.$RANDOM"
  "$DRAG_SOURCE" "$@" >"$out" 2>/dev/null &
  DRAG_SOURCE_PID=$!
  remember_pid "$DRAG_SOURCE_PID"
  DRAGGED=""
  local win sx sy i
  win=$(window_of_pid "$DRAG_SOURCE_PID") || return 1
  read -r sx sy < <(client_origin "$win")
  sx=$((sx + 40)) sy=$((sy + 40))
  xdotool mousemove "$sx" "$sy"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in $(seq 10); do
    xdotool mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  for i in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
  DRAGGED=$(cat "$out")
  xdotool mousemove 1270 790
}

# Waits (~5 s) until file $1 holds exactly $2.
wait_contents() {
  local i
  for i in $(seq 100); do
    [ -f "$1" ] && [ "$(cat "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}
