#!/usr/bin/env bash
# The time from a save of a story read with tessplay --watch to the changed title, in a private
# X session as the end-to-end tests make one: a measurement, run by hand, not a test.
#   TESSPLAY=build/release/player/app/tessplay bench/watch_saves.sh [SAVES]
source "$(dirname "$0")/../tests/e2e/lib/player_lib.sh"
begin_test
start_x_session
story=$WORK/story.txt
cp "$E2E_DIR/../data/nine_lines.txt" "$story"
start_player --watch "$story"
expect_title "Morning."
key_then_title Down "It rains."
key_then_title Down "Go out?"
key_then_title 1 "You go out."
python3 "$E2E_DIR/../../bench/watch_saves.py" "$PLAYER_WIN" "$story" "${1:-20}" || fail "timing"
finish
