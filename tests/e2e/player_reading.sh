#!/usr/bin/env bash
# Reading a long story over days: Up takes a step back, --resume continues where the reader
# stopped (also after kill -9), --hide-key works from another program's window, --auto reads on
# by itself, --on-top keeps the strip above; and without the options none of it happens.
source "$(dirname "$0")/lib/player_lib.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
begin_test
start_x_session
export XDG_STATE_HOME=$WORK/state
# Qt says so on standard error when it has none; what the player says is what is tested here.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
places=$XDG_STATE_HOME/tessivel

story=$WORK/story.tvn
"$TVN_ENCODE" "$(nine_lines_story)" "$story"

# _NET_WM_STATE of window $1, its atoms' names.
net_wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
# Waits (~5 s) for WM_STATE $2 (Normal or Iconic) of window $1.
wait_wm_state() {
  local i
  for i in $(seq 100); do [ "$(wm_state_of "$1")" = "$2" ] && return 0; sleep 0.05; done
  return 1
}
# The window that has the keyboard focus.
focused() { xdotool getwindowfocus 2>/dev/null; }
wait_focus() {
  local i
  for i in $(seq 100); do [ "$(focused)" = "$1" ] && return 0; sleep 0.05; done
  return 1
}
# The player's output, read after it has ended.
ends_as_reader_quits() {
  press alt+f
  press x
  wait_exit "$PLAYER_PID"
  [ "$EXIT_STATUS" = 0 ] || fail "$1: the player did not end on 終了 ($EXIT_STATUS)"
}

# Defaults: Up goes back across a choice, nothing is stored, nothing reads on, not above, and
# the key that --hide-key would take means nothing.
start_player "$story"
expect_title "Morning." "opening"
key_then_title Down "It rains."
key_then_title Down "Go out?"
key_then_title 1 "You go out."
key_then_title Up "Go out?"
key_then_title Down "Go out?"           # the choice is pending again
key_then_title 2 "You stay in."
key_then_title Up "Go out?"
key_then_title Up "It rains."
key_then_title Up "Morning."
key_then_title Up "Morning."            # the first line: nothing before it
sleep 1
expect_title "Morning." "a second without keys"
net_wm_state "$PLAYER_WIN" | grep -q _NET_WM_STATE_ABOVE && fail "above other windows by default"
press ctrl+alt+h
[ "$(wm_state_of "$PLAYER_WIN")" = Normal ] || fail "ctrl+alt+h hid the strip without --hide-key"
ends_as_reader_quits "defaults"
[ -e "$places" ] && fail "a place was stored without --resume: $(ls -la "$places")"
pass "Up and the defaults"

# --resume: killed with SIGKILL right after a step's place is on the disk, it continues at the
# last line shown, the choice pending; the `last` file finds the story without naming it.
start_player --resume "$story"
expect_title "Morning." "opening with --resume"
for i in $(seq 100); do compgen -G "$places/*.place" >/dev/null && break; sleep 0.05; done
place=$(compgen -G "$places/*.place" | head -n1)
[ -n "$place" ] || { fail "no place file in $places"; finish; }
key_then_title Down "It rains."
key_then_title Down "Go out?"
# The place holds its title as UTF-16: without its zero bytes it reads as text.
for i in $(seq 100); do tr -d '\0' <"$place" | grep -q "Go out?" && break; sleep 0.05; done
tr -d '\0' <"$place" | grep -q "Go out?" || fail "the place was not kept after the step"
kill -9 "$PLAYER_PID"
wait_exit "$PLAYER_PID"
[ "$(stat -c %a "$places")" = 700 ] || fail "the place folder is open to others: $(stat -c %a "$places")"
start_player --resume
expect_title "Go out?" "--resume with no file after kill -9"
key_then_title 1 "You go out."
ends_as_reader_quits "resumed"
[ -s "$WORK/player.log" ] && fail "resuming said: $(cat "$WORK/player.log")"

# The story changed since: the reader's steps taken again on the new text lead to the edited
# line, with one line saying so, and Up goes back through them to the edited first line.
sed '1s/^Morning\./Evening./; s/You go out\./You step out./' "$(nine_lines_story)" \
  >"$WORK/changed.txt"
"$TVN_ENCODE" "$WORK/changed.txt" "$story"
start_player --resume "$story"
expect_title "You step out." "a changed story with --resume"
key_then_title Up "Go out?"
key_then_title Up "It rains."
key_then_title Up "Evening."
ends_as_reader_quits "changed"
grep -q "has changed since its place was kept: continued where its steps lead (3 of 3 taken)" \
  "$WORK/player.log" || fail "no word of the changed story: [$(cat "$WORK/player.log")]"
[ "$(wc -l <"$WORK/player.log")" = 1 ] || fail "more than one line: $(cat "$WORK/player.log")"
pass "--resume"

# --hide-key: pressed while an xmessage has the focus, it hides the strip; pressed again, the
# strip comes back with the focus, where the reader left it.
start_player --hide-key ctrl+alt+h --decoy メモ "$story"
expect_title "Evening." "opening with --hide-key"
key_then_title Down "It rains."
xmessage -name hidetest "another program" 2>/dev/null &
remember_pid $!
for i in $(seq 100); do
  note=$(xdotool search --onlyvisible --classname hidetest 2>/dev/null | head -n1)
  [ -n "$note" ] && break
  sleep 0.05
done
[ -n "$note" ] || fail "no xmessage window"
xdotool windowactivate --sync "$note" 2>/dev/null
wait_focus "$note" || fail "the xmessage did not take the focus"
numlockx on  # the grab holds with NumLock on too
press ctrl+alt+h
wait_wm_state "$PLAYER_WIN" Iconic || fail "the hide key left the strip [$(wm_state_of "$PLAYER_WIN")]"
wait_title "$PLAYER_WIN" "メモ" || fail "the hidden strip does not show its decoy"
numlockx off
press ctrl+alt+h
wait_wm_state "$PLAYER_WIN" Normal || fail "the hide key did not bring the strip back"
wait_focus "$PLAYER_WIN" || fail "the strip came back without the focus ($(focused), not $PLAYER_WIN)"
key_then_title Down "Go out?"           # the keys are the story's again
import -window root "$WORK/hide_key.png" 2>/dev/null && [ -n "${READING_SHOTS:-}" ] &&
  cp "$WORK/hide_key.png" "$READING_SHOTS/"
# A second player asking for the same key finds it held, says so in one line and runs without it.
"$TESSPLAY" --hide-key ctrl+alt+h "$story" >"$WORK/second.log" 2>&1 &
second=$!
remember_pid "$second"
second_win=$(main_window_of_pid "$second")
wait_title "$second_win" "Evening." || fail "the second player did not run without the key"
end_process "$second"
grep -q "held by another program" "$WORK/second.log" || fail "second player: [$(cat "$WORK/second.log")]"
[ "$(wc -l <"$WORK/second.log")" = 1 ] || fail "second player said more: $(cat "$WORK/second.log")"
ends_as_reader_quits "hide key"
# A name that is no key, a key this keyboard has not, and a session that is not X11: one line
# each, and the player runs.
for wrong in "ctrl+nosuchkey|is not the name of one key" "F35|no key of this keyboard types it" \
  "ctrl+alt+h,ctrl+x|is not the name of one key"; do
  start_player --hide-key "${wrong%%|*}" "$story"
  expect_title "Evening." "hide key ${wrong%%|*}"
  ends_as_reader_quits "hide key ${wrong%%|*}"
  grep -q "${wrong#*|}" "$WORK/player.log" || fail "${wrong%%|*}: [$(cat "$WORK/player.log")]"
  [ "$(wc -l <"$WORK/player.log")" = 1 ] || fail "${wrong%%|*}: more than one line: $(cat "$WORK/player.log")"
done
QT_QPA_PLATFORM=offscreen "$TESSPLAY" --hide-key ctrl+alt+h "$story" >"$WORK/offscreen.log" 2>&1 &
offscreen=$!
remember_pid "$offscreen"
for i in $(seq 100); do grep -q "works on X11 only" "$WORK/offscreen.log" && break; sleep 0.05; done
grep -q "works on X11 only" "$WORK/offscreen.log" || fail "offscreen: [$(cat "$WORK/offscreen.log")]"
kill -0 "$offscreen" 2>/dev/null || fail "the player ended without an X11 session for its hide key"
end_process "$offscreen"
pass "--hide-key"

# --auto 0.5: reads the story on its own to the choice, waits there, reads on after the answer
# and stops at the end; --on-top sets the window manager's above state.
short=$(make_story short.tvn "One." "Two." "Which? ?? [a],[b]" "[a]Took a." "The end. :: END" "[b]Took b.")
start_player --auto 0.5 --on-top "$short"
expect_title "Which?" "--auto, reading to the choice"
sleep 1.5
expect_title "Which?" "--auto waiting at the choice"
# "Took a." shows for half a second only, too short to be seen for sure on a loaded machine: the
# end, which only [a] leads to, tells that the answer was taken and the story read on.
press 1
expect_title "The end." "--auto after the answer"
net_wm_state "$PLAYER_WIN" | grep -q _NET_WM_STATE_ABOVE ||
  fail "--on-top: no above state [$(net_wm_state "$PLAYER_WIN")]"
ends_as_reader_quits "auto"
# Hidden with Space, it reads on no more until the strip is shown again.
lines=()
for i in $(seq 40); do lines+=("Line $i."); done
long=$(make_story long.tvn "${lines[@]}")
start_player --auto 0.5 "$long"
expect_title "Line 3." "--auto on a long story"
press space
wait_wm_state "$PLAYER_WIN" Iconic || fail "Space did not hide the strip"
sleep 0.3  # the player hears of its WM_STATE a moment after the window manager set it
hidden_at=$(title_of "$PLAYER_WIN")
sleep 1.5
[ "$(title_of "$PLAYER_WIN")" = "$hidden_at" ] ||
  fail "--auto read on while hidden: [$hidden_at], then [$(title_of "$PLAYER_WIN")]"
xdotool windowactivate --sync "$PLAYER_WIN" 2>/dev/null
wait_wm_state "$PLAYER_WIN" Normal || fail "the strip did not come back"
for i in $(seq 100); do [ "$(title_of "$PLAYER_WIN")" != "$hidden_at" ] && break; sleep 0.05; done
[ "$(title_of "$PLAYER_WIN")" != "$hidden_at" ] || fail "--auto did not go on once shown again"
ends_as_reader_quits "auto paused"
pass "--auto and --on-top"

finish
