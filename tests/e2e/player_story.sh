#!/usr/bin/env bash
# The whole nine-line story read to each of its endings, opened through the real dialog with
# its path typed in, the title read back from the X server after every key.
source "$(dirname "$0")/lib/player_lib.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
begin_test
start_x_session

story="$WORK/朝の物語.tvn"
"$TVN_ENCODE" "$(nine_lines_story)" "$story" || fail "cannot encode the nine-line story"

# The story, opened already, along walk $1 of nine_lines_walk.txt: each key and the title after
# it. A line with nothing to show is one space in the title.
walk_in_window() {
  local rows row key line note
  mapfile -t rows < <(nine_lines_walk "$1")
  [ ${#rows[@]} -gt 0 ] || { fail "no walk $1"; return 1; }
  for row in "${rows[@]}"; do
    IFS='|' read -r key line note <<<"$row"
    [ -n "$line" ] || line=" "
    [ "$key" = open ] || press "$key"
    expect_title "$line" "$1: $key ($note)"
  done
}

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
walk_in_window out

# Stopped: only the menu opens a story now.
press alt+f
key_then_title o "The road is wet."
type_into_dialog "$story"
walk_in_window stay

finish
