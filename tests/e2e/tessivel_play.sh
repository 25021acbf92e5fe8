#!/usr/bin/env bash
# tessivel play in a real terminal (tmux): the nine-line story read to its end with the digit 1
# and with the digit 2, each line shown in place and as the pane's title; Space blanks both; q
# ends the program and gives the terminal back as it was; Up, PageDown and PageUp, a book read
# with --book, and --resume; a story line full of
# escape sequences changes neither the screen nor the title; a file for the place folder is told
# in one line; --watch takes the reader's steps again on each save, and says on its line why a
# save cannot be read.
# Usage: TESSIVEL=... tessivel_play.sh
source "$(dirname "$0")/lib/terminal_session.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
begin_test
set -o pipefail
export LANG=C.UTF-8
tessivel=${TESSIVEL:?the tessivel program to test}
command -v tmux >/dev/null || skip "no tmux"
work=$WORK

# The nine-line story with CR LF line ends, as an author writes it.
cp "$(nine_lines_story)" "$work/nine.txt"
"$tessivel" encode "$work/nine.txt" || { echo "FAIL: cannot encode the story"; exit 1; }

# The pane's first line, with the trailing blanks of the screen cut off.
shown() { term_screen | head -n 1 | sed 's/ *$//'; }

# Waits until the pane shows `want` on its first line and as its title (at most 5 s).
expect() {
  local what=$1 want=$2 i
  for i in $(seq 50); do
    [ "$(shown)" = "$want" ] && [ "$(term_title)" = "$want" ] && { pass "$what: \"$want\""; return 0; }
    sleep 0.1
  done
  fail "$what: wanted \"$want\" on the line and as the title, got \"$(shown)\" and \"$(term_title)\""
  return 1
}

# Plays the story in a fresh terminal of 100 by 5, noting the terminal's settings before and after
# and the program's exit status.
start() {
  term_start 100 5 bash -c \
    'stty -g >"$1/stty.before"; "$2" play "$3"; echo "exit=$?" >"$1/status"; stty -g >"$1/stty.after"' \
    _ "$work" "$tessivel" "$1"
}

# Each key and what the line and the title show after it.
read_story() {
  local story=$1
  shift
  start "$story"
  expect "open $(basename "$story")" "Morning."
  while [ $# -gt 0 ]; do
    term_keys "$1"
    expect "after $1" "$2"
    shift 2
  done
}

# The story along walk $2 of nine_lines_walk.txt: each key, and the line and the title after it.
read_walk() {
  local rows row key line note
  mapfile -t rows < <(nine_lines_walk "$2")
  [ ${#rows[@]} -gt 0 ] || { fail "no walk $2"; return 1; }
  start "$1"
  for row in "${rows[@]}"; do
    IFS='|' read -r key line note <<<"$row"
    [ "$key" = open ] || term_keys "$key"
    expect "$(basename "$1"), $key ($note)" "$line"
  done
}

# With the digit 1: out, walk, the fork with flag A on, wet. Down while the choice is pending and
# after the end changes nothing; Down after a jump shows the empty step in between.
read_walk "$work/nine.tvn" out
term_quit q
[ "$(cat "$work/status" 2>/dev/null)" = "exit=0" ] && pass "q ends the program with status 0" ||
  fail "q: status $(cat "$work/status" 2>/dev/null)"
cmp -s "$work/stty.before" "$work/stty.after" && pass "the terminal's settings are given back" ||
  fail "the terminal's settings differ after play"
[ -z "$(term_title)" ] || [ "$(term_title)" != "The road is wet." ] && pass "the story's line leaves the title on quitting" ||
  fail "the title still shows the story after quitting"
rm -f "$work/status"

# With the digit 2, read from the story text itself: stay, the fork with flag A off, dry.
read_walk "$work/nine.txt" stay
term_quit q

# Space blanks the line and the title at once; the next key only brings them back.
read_story "$work/nine.tvn" Down 'It rains.' Space '' Down 'It rains.' Down 'Go out?'
term_quit q

# PageDown (ESC [ 6 ~) reads on to the next line that began with a label, waiting at the
# question; PageUp (ESC [ 5 ~) goes back to the label line behind, then to the first line.
read_story "$work/nine.tvn" NPage 'Go out?' NPage 'Go out?' 1 'You go out.' NPage 'A fork.' \
  NPage 'The road is wet.' NPage 'The road is wet.' PPage 'A fork.' PPage 'You go out.' \
  PPage 'Morning.' PPage 'Morning.' Down 'It rains.'
term_quit q

# play --book: the code page 932 Aozora Bunko book read as the story tessivel book makes of it,
# PageDown to its chapters' headings and PageUp back.
book=$(dirname "$0")/../data/books/aozora_cp932.txt
"$tessivel" book "$book" >"$work/book.story" || fail "tessivel book $book"
# The lines of the story as the line shows them: the label taken off a heading.
mapfile -t book_lines < <(sed -E 's/^\[[^]]*\]//' "$work/book.story")
mapfile -t headings < <(grep -n '^\[' "$work/book.story" | cut -d: -f1)
[ "${#headings[@]}" -ge 2 ] || fail "the book has ${#headings[@]} chapter headings, not 2"
start_book() { term_start 100 5 "$tessivel" play --book "$book"; }
start_book
expect "play --book, opening" "${book_lines[0]}"
for heading in "${headings[@]}"; do
  term_keys NPage
  expect "play --book, PageDown" "${book_lines[heading - 1]}"
done
term_keys PPage
expect "play --book, PageUp" "${book_lines[headings[0] - 1]}"
term_keys Down
expect "play --book, Down" "${book_lines[headings[0]]}"
term_quit q

# Up takes a step back; with --resume the place is kept, and a later play --resume with no file
# continues the story read last at that line, its choice pending again.
export XDG_STATE_HOME=$work/state
term_start 100 5 env XDG_STATE_HOME="$XDG_STATE_HOME" "$tessivel" play --resume "$work/nine.tvn"
expect "--resume, opening" "Morning."
for step in Down 'It rains.' Down 'Go out?' 1 'You go out.' Up 'Go out?' Down 'Go out?'; do
  [ -z "${key:-}" ] && { key=$step; continue; }
  term_keys "$key"
  expect "--resume, after $key" "$step"
  key=""
done
term_quit q
term_start 100 5 env XDG_STATE_HOME="$XDG_STATE_HOME" "$tessivel" play --resume
expect "play --resume with no file, continuing" "Go out?"
term_keys 2
expect "--resume, the choice answered the other way" "You stay in."
term_quit q
[ -d "$XDG_STATE_HOME/tessivel" ] && pass "places kept in XDG_STATE_HOME" || fail "no place folder"

# XDG_STATE_HOME a file, not a folder: one line with the system's own cause, and the story read
# all the same, from its beginning.
printf 'a file' >"$work/state-file"
term_start 100 5 bash -c 'XDG_STATE_HOME="$1" "$2" play --resume "$3" 2>"$4"' \
  _ "$work/state-file" "$tessivel" "$work/nine.tvn" "$work/place.err"
expect "--resume with a file for its folder, opening" "Morning."
term_keys Down
expect "--resume with a file for its folder, a step" "It rains."
term_quit q
said=$(cat "$work/place.err")
want="tessivel: cannot keep places in $work/state-file/tessivel: \"Not a directory\""
[ "$said" = "$want" ] && pass "a file for the place folder is told in one line of its cause" ||
  fail "a file for the place folder: wanted \"$want\", got \"$said\""

# --watch: a save in place and a new file renamed over the story show the line the reader is at,
# as now written; Up goes back across the reload; a save that cannot be read keeps the story and
# the line says why (the title keeps the story's line) until the next key; the answered choice's
# target taken away stops the steps at the choice.
cp "$(nine_lines_story)" "$work/watched.txt"
term_start 100 5 "$tessivel" play --watch "$work/watched.txt"
expect "--watch, opening" "Morning."
for step in Down 'It rains.' Down 'Go out?' 1 'You go out.'; do
  [ -z "${key:-}" ] && { key=$step; continue; }
  term_keys "$key"
  expect "--watch, after $key" "$step"
  key=""
done
sed 's/You go out\./You go out, umbrella up./' "$(nine_lines_story)" >"$work/next.txt"
cat "$work/next.txt" >"$work/watched.txt"
expect "--watch, a save in place" "You go out, umbrella up."
sed 's/You go out\./You step out./' "$(nine_lines_story)" >"$work/next.txt"
mv "$work/next.txt" "$work/watched.txt"
expect "--watch, a new file renamed over the story" "You step out."
term_keys Up
expect "--watch, Up across the reload" "Go out?"
term_keys 1
expect "--watch, the choice answered again" "You step out."
{ cat "$work/watched.txt"; printf '%*s\r\n' 70000 x; } >"$work/next.txt"
mv "$work/next.txt" "$work/watched.txt"
for i in $(seq 50); do shown | grep -q "line too long" && break; sleep 0.1; done
shown | grep -q "^$work/watched.txt:10: line too long" &&
  [ "$(term_title)" = "You step out." ] && pass "--watch, a save that cannot be read is told on the line" ||
  fail "--watch, a save that cannot be read: the line shows \"$(shown)\", the title \"$(term_title)\""
term_keys Down
expect "--watch, the next key after a save that cannot be read" "You walk on."
sed '/^\[out\]/d' "$(nine_lines_story)" >"$work/next.txt"
mv "$work/next.txt" "$work/watched.txt"
expect "--watch, the answered choice's target gone" "Go out?"
term_quit q

# A story line full of escape sequences: a title change, a screen clear, a colour, DEL, a lone
# CR that would go back to the start of the line, and a cursor jump. Written straight as .tvn
# codes, as no editor would.
esc=27
codes=""
for ch in "$esc" 93 50 59 112 119 110 101 100 7 "$esc" 91 50 74 "$esc" 91 51 49 109 127 13 "$esc" 91 72 88 13 10; do
  codes+="$ch "
done
printf '%s' "$codes" >"$work/escapes.tvn"
start "$work/escapes.tvn"
want='^[]2;pwned^G^[[2J^[[31m^?^M^[[HX'
expect "a line of escape sequences is shown, not obeyed" "$want"
[ "$(term_title)" != "pwned" ] && pass "the story could not set the title by itself" || fail "the story set the title"
term_screen -e | head -n 1 | grep -q $'\x1b\[31m' && fail "the story's colour reached the terminal" ||
  pass "no colour of the story reached the terminal"
term_quit q

finish
