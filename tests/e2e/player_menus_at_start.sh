#!/usr/bin/env bash
# The menus answer their access keys as soon as the strip is on the screen: the menu bar is made
# only after the strip has been asked to map, so a key pressed the moment it appears must still
# find it. Each start presses its keys as soon as the window manager has mapped and focused the
# strip, with no pause between.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test
start_x_session

# Starts tessplay and returns as soon as its strip is mapped and has the focus.
start_and_wait_for_focus() {
  "$TESSPLAY" >"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  remember_pid "$PLAYER_PID"
  local i
  PLAYER_WIN=""
  for i in $(seq 2000); do
    PLAYER_WIN=$(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null | head -n1)
    [ -n "$PLAYER_WIN" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$PLAYER_WIN" ] && return 0
    sleep 0.005
  done
  fail "the strip was not mapped and focused"
  finish
}

for round in 1 2 3; do
  # Alt+H V: the About box.
  start_and_wait_for_focus
  xdotool key alt+h v
  if window_titled "$PLAYER_PID" tessplay >/dev/null; then
    pass "round $round: Alt+H V at once shows the About box"
    press Return
  else
    fail "round $round: Alt+H V right after the strip appeared showed no About box"
  fi
  end_process "$PLAYER_PID"

  # Alt+F O: the open dialog; Alt+F X then ends the program.
  start_and_wait_for_focus
  xdotool key alt+f o
  if window_titled "$PLAYER_PID" "ファイルを開く" >/dev/null; then
    pass "round $round: Alt+F O at once asks for a story"
    press Escape
    expect_error_box "the cancelled dialog"
  else
    fail "round $round: Alt+F O right after the strip appeared asked for nothing"
  fi
  end_process "$PLAYER_PID"

  start_and_wait_for_focus
  xdotool key alt+f x
  wait_exit "$PLAYER_PID"
  [ "$EXIT_STATUS" = 0 ] && pass "round $round: Alt+F X at once ends the player" ||
    { fail "round $round: Alt+F X right after the strip appeared: $EXIT_STATUS"; end_process "$PLAYER_PID"; }
done
finish
