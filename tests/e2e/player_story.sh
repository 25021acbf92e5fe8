#!/usr/bin/env bash
# The whole nine-line story read to each of its endings, opened through the real dialog with
# its path typed in, the title read back from the X server after every key.
source "$(dirname "$0")/player_lib.sh"
begin_test
start_x_session

story=$(make_story "朝の物語.tvn" \
  "Morning." \
  "It rains. :: AON" \
  "Go out? ?? [out],[stay]" \
  "[out]You go out." \
  "You walk on. >> [walk]" \
  "[stay]You stay in. :: AOFF" \
  "[walk]A fork. >>A [wet],[dry]" \
  "[wet]The road is wet. :: END" \
  "[dry]The road is dry. :: END")

start_player
expect_title "Tessivel Ver.2.0" "the start"

# The strip: 6750 twips wide frame included (450 pixels at Qt's 96 dpi on X), a 1-pixel client.
for i in $(seq 50); do
  extents=$(xprop -id "$PLAYER_WIN" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  width=$(xwininfo -id "$PLAYER_WIN" | sed -n 's/^ *Width: //p')
  IFS=, read -r left right top bottom <<<"$extents"
  [ -n "$extents" ] && [ $((width + left + right)) -eq 450 ] && break
  sleep 0.1
done
height=$(xwininfo -id "$PLAYER_WIN" | sed -n 's/^ *Height: //p')
[ $((width + left + right)) -eq 450 ] || fail "outer width $((width + left + right)) ($extents)"
[ "$height" -eq 1 ] || fail "client height $height"
echo "strip: outer $((width + left + right)) x $((height + top + bottom)) pixels"
expect_icon_in_16_colours "$PLAYER_WIN" "the player's window"

# With nothing loaded, Down asks for a story.
press Down
type_into_dialog "$story"
expect_title "Morning." "opening"
key_then_title Down "It rains."
key_then_title Down "Go out?"
key_then_title Down "Go out?"       # waits for the answer
key_then_title 1 "You go out."
key_then_title Down "You walk on."
key_then_title Down " "            # the jump's line break
key_then_title Down "A fork."       # FlagA on: to [wet]
key_then_title Down " "
key_then_title Down "The road is wet."
key_then_title Down "The road is wet."  # stopped

# Stopped: only the menu opens a story now.
press alt+f
key_then_title o "The road is wet."
type_into_dialog "$story"
expect_title "Morning." "opening again"
key_then_title Down "It rains."
key_then_title Down "Go out?"
key_then_title 2 "You stay in."     # FlagA off
key_then_title Down "A fork."       # to [dry]
key_then_title Down " "
key_then_title Down "The road is dry."
key_then_title Down "The road is dry."

finish
