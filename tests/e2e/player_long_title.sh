#!/usr/bin/env bash
# A line too long for one request to the X server (here one whose requests carry at most 4 MB,
# Xvfb's -maxbigreqsize 1: a million units of 4 bytes) is shown
# cut to what a request carries, and the program and the story go on; Qt would otherwise send the
# whole line and the server would end the connection, and with it the player.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test
start_x_session openbox -maxbigreqsize 1

# 1 500 000 full-width characters: 4.5 MB as UTF-8, above the 4 MB a request may carry.
long=1500000
python3 - "$WORK/long.tvn" "$long" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
def tokens(text):
    return " ".join(str(ord(c)) for c in text)
with open(path, "w") as out:
    out.write(tokens("Before.\r\n") + " " + "-32096 " * count + tokens("\r\nAfter.\r\n") + "\r\n")
PY

start_player "$WORK/long.tvn"
expect_title "Before." "opening"
press Down
# The title's length in characters, or -1 when it is not all the line's character (bash's own
# string operations take minutes on a title this long).
shown_length() {
  title_of "$PLAYER_WIN" >"$WORK/title" 2>/dev/null || { echo 0; return; }
  python3 -c 'import sys; t = open(sys.argv[1], encoding="utf-8").read()
print(len(t) if set(t) <= {"あ"} else -1)' "$WORK/title"
}
for i in $(seq 300); do
  length=$(shown_length)
  [ "$length" != 0 ] && [ "$length" != 7 ] && break  # "Before." is 7
  sleep 0.1
done
# A request carries 1 048 575 units of 4 bytes, 28 bytes of it the header; the title is given 8
# bytes a character.
[ "$length" -gt 0 ] && [ "$length" -le 524284 ] || fail "the long line's title: $length characters"
echo "a line of $long characters is shown as its first $length"
kill -0 "$PLAYER_PID" 2>/dev/null || { fail "the player ended: $(tail -n2 "$WORK/player.log")"; finish; }
key_then_title Down "After."

press alt+f
press x
wait_exit "$PLAYER_PID"
[ "$EXIT_STATUS" = 0 ] || fail "Alt+F X: the player $EXIT_STATUS"
finish
