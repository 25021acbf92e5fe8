#!/usr/bin/env bash
# --watch: the author saves the story and the strip shows the line the reader is at, as now
# written: saved in place, by a new file renamed over the old, by the old one moved aside;
# Up goes back across a reload; an edit that takes away the answered choice's target stops
# there; a save that cannot be read keeps the story shown and says why.
source "$(dirname "$0")/lib/player_lib.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
begin_test
start_x_session
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

story=$WORK/story.txt
cp "$(nine_lines_story)" "$story"
# The nine lines with sed's script $1 applied, written to $2 (a new file).
edited() { sed "$1" "$(nine_lines_story)" >"$2"; }

start_player --watch "$story"
expect_title "Morning." "opening with --watch"
key_then_title Down "It rains."
key_then_title Down "Go out?"
key_then_title 1 "You go out."

# Written in place: the same file, truncated and written again.
edited 's/You go out\./You go out, umbrella up./' "$WORK/next.txt"
cat "$WORK/next.txt" >"$story"
expect_title "You go out, umbrella up." "a save in place"

# A new file renamed over the old (gedit, VS Code's safe save, vim's default on most systems).
edited 's/You go out\./You step out./' "$WORK/next.txt"
mv "$WORK/next.txt" "$story"
expect_title "You step out." "a new file renamed over the story"

# The old file moved aside and a new one written under its name (vim with backupcopy=no).
mv "$story" "$story~"
edited 's/You go out\./You run out./' "$story"
expect_title "You run out." "the old file moved aside, a new one written"

# Up goes back through the steps taken again; the way on from there is the new text's.
key_then_title Up "Go out?"
key_then_title 1 "You run out."
key_then_title Down "You walk on."

# A save that cannot be read (a line longer than a line may be) keeps the line shown, and
# standard error says why; the next good save reads on as if it had not been.
{ cat "$story"; printf '%*s\r\n' 70000 x; } >"$WORK/next.txt"
mv "$WORK/next.txt" "$story"
for i in $(seq 40); do grep -q "line too long" "$WORK/player.log" && break; sleep 0.05; done
grep -q "story.txt:10: line too long" "$WORK/player.log" ||
  fail "no word of the save that cannot be read: [$(cat "$WORK/player.log")]"
expect_title "You walk on." "a save that cannot be read"
edited 's/You walk on\./You walk on, slowly./' "$WORK/next.txt"
mv "$WORK/next.txt" "$story"
expect_title "You walk on, slowly." "a good save after one that could not be read"

# The answered choice's target taken away: the replay stops at the choice, pending again.
edited '/^\[out\]/d' "$WORK/next.txt"
mv "$WORK/next.txt" "$story"
expect_title "Go out?" "the answered choice's target gone"
key_then_title 2 "You stay in."

# A .tvn is watched the same way.
tvn=$WORK/story.tvn
"$TVN_ENCODE" "$(nine_lines_story)" "$tvn"
press alt+f
press x
wait_exit "$PLAYER_PID"
start_player --watch "$tvn"
expect_title "Morning." "opening a .tvn with --watch"
key_then_title Down "It rains."
edited 's/It rains\./It pours./' "$WORK/next.txt"
"$TVN_ENCODE" "$WORK/next.txt" "$WORK/next.tvn"
mv "$WORK/next.tvn" "$tvn"
expect_title "It pours." "a .tvn renamed over the story"
press alt+f
press x
wait_exit "$PLAYER_PID"
[ "$EXIT_STATUS" = 0 ] || fail "the player did not end on 終了 ($EXIT_STATUS)"
[ -s "$WORK/player.log" ] && fail "the .tvn's reloads said: [$(cat "$WORK/player.log")]"
pass "--watch"
finish
