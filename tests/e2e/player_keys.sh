#!/usr/bin/env bash
# Keys the way readers press them: Shift held on a digit, the keypad with NumLock on, Space to
# hide the window with a choice pending, and a new story opened before a choice was answered.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test
start_x_session
numlockx on

story=$(make_story one.tvn \
  "Which door? ?? [red],[blue],[green]" \
  "[red]The red room." \
  "[blue]The blue room." \
  "[green]The green room." \
  "Back to the hall. >> [hall]" \
  "[hall]The hall. ?? [red],[blue],[green]")
other=$(make_story two.tvn \
  "Another story." \
  "[blue]A blue sky in the other story." \
  "The end. :: END")

start_player "$story"
expect_title "Which door?" "opening"

# Space hides the window at once, the choice still pending.
press space
for i in $(seq 50); do [ "$(wm_state_of "$PLAYER_WIN")" = Iconic ] && break; sleep 0.1; done
[ "$(wm_state_of "$PLAYER_WIN")" = Iconic ] || fail "Space left the window [$(wm_state_of "$PLAYER_WIN")]"
expect_title "Which door?" "Space"
xdotool windowactivate --sync "$PLAYER_WIN"
for i in $(seq 50); do [ "$(wm_state_of "$PLAYER_WIN")" = Normal ] && break; sleep 0.1; done
expect_title "Which door?" "restoring"
key_then_title Down "Which door?"   # still waits for the answer

# Shift+1 answers as 1 does; 4 and 6 are beyond the list.
key_then_title 4 "Which door?"
key_then_title 6 "Which door?"
key_then_title shift+1 "The red room."
key_then_title 1 "The red room."    # no choice pending: digits do nothing
key_then_title Down "The blue room."
key_then_title Down "The green room."
key_then_title Down "Back to the hall."
key_then_title Down " "
key_then_title Down "The hall."

# The keypad's 3, sent as the key itself (keycode 89) with NumLock on.
key_then_title 89 "The green room."
key_then_title Down "Back to the hall."
key_then_title Down " "
key_then_title Down "The hall."

# A new story opened with the choice pending keeps the choice, answered in the new text.
press alt+f
press o
type_into_dialog "$other"
expect_title "Another story." "opening the other story"
key_then_title Down "Another story."
key_then_title 88 "A blue sky in the other story."   # keypad 2
key_then_title ctrl+Down "The end."

# Held down, Down repeats, and every repeat shows a line.
lines=()
for i in $(seq 60); do lines+=("Line $i."); done
long=$(make_story long.tvn "${lines[@]}")
press alt+f
press o
type_into_dialog "$long"
expect_title "Line 1." "opening the long story"
xdotool keydown Down
sleep 1.5
xdotool keyup Down
sleep 0.3
held=$(title_of "$PLAYER_WIN")
shown=${held//[^0-9]/}
[[ "$held" =~ ^Line\ [0-9]+\.$ ]] && [ "$shown" -ge 5 ] || fail "after holding Down: [$held]"

# On a Japanese layout Shift+2 types '"' (not '@' as on a US one), and still answers 2.
setxkbmap -layout jp
jp=$(make_story jp.tvn "日本語の配列で? ?? [いち],[に]" "[いち]一つ目。" "[に]二つ目。")
press alt+f
press o
type_into_dialog "$jp"
expect_title "日本語の配列で?" "opening on a Japanese layout"
key_then_title shift+2 "二つ目。"

# Exit from the menu ends the program at once.
press alt+f
press x
wait_exit "$PLAYER_PID" 100
if [ "$EXIT_STATUS" = running ]; then
  fail "the player is still running after Exit"
else
  [ "$EXIT_STATUS" -eq 0 ] || fail "Exit ended the player with status $EXIT_STATUS"
fi

finish
