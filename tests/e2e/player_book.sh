#!/usr/bin/env bash
# A book read with tessplay --book: an Aozora Bunko text in code page 932 with CR LF, read to its
# end, every title as the X server holds it equal to the line of `tessivel book` that shows it;
# PageDown on to the next chapter and PageUp back; --resume after kill -9 at a chapter; the open
# dialog of --book; --auto reading a book on by itself.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test
start_x_session
: "${TESSIVEL:?TESSIVEL must name the tessivel program}"
export XDG_STATE_HOME=$WORK/state
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
places=$XDG_STATE_HOME/tessivel

# The book: a title page, the notation's explanation, three chapters with headings, ruby, an
# indent note and the colophon; and text that would be markers in a story.
book=$WORK/吾輩.txt
iconv -f UTF-8 -t CP932 <<'BOOK' | sed 's/$/\r/' >"$book"
吾輩は猫である（抄）
夏目漱石

-------------------------------------------------------
【テキスト中に現れる記号について】

《》：ルビ
（例）吾輩《わがはい》

［＃］：入力者注　主に外字の説明や、傍点の位置の指定
-------------------------------------------------------

［＃３字下げ］一［＃「一」は中見出し］

　吾輩《わがはい》は猫である。名前はまだ無い。
　どこで生れたかとんと見当《けんとう》がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。

［＃３字下げ］二［＃「二」は中見出し］

　この書生の掌《てのひら》の裏《うち》でしばらくはよい心持に坐っておったが、しばらくすると非常な速力で運転し始めた。
　[猫] >> 跳ぶ :: END ?? [一],[二]

［＃３字下げ］三［＃「三」は中見出し］

　ようやくの思いで笹原を這い出すと向うに大きな池がある。

底本：「吾輩は猫である」
BOOK

"$TESSIVEL" book "$book" >"$WORK/story.txt" 2>"$WORK/book.log" ||
  { fail "tessivel book: $(cat "$WORK/book.log")"; finish; }
# Each line of the story as the title shows it: trimmed of spaces, its label taken off; an empty
# one is a single space in the title bar. `chapters` holds the lines that begin with a label.
titles=()
chapters=()
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  shown=$(printf '%s' "$line" | sed -E 's/^ +//; s/ +$//')
  if [[ "$shown" =~ ^\[[^]]*\] ]]; then
    chapters+=("${#titles[@]}")
    shown=$(printf '%s' "${shown#"${BASH_REMATCH[0]}"}" | sed -E 's/^ +//')
  fi
  titles+=("${shown:- }")
done <"$WORK/story.txt"
last=$((${#titles[@]} - 1))
[ "${#chapters[@]}" -ge 3 ] ||
  { fail "tessivel book gave ${#chapters[@]} chapter headings, not 3: $(head -c 2000 "$WORK/story.txt")"; finish; }

# The line that a PageUp at line $1 goes to: the last chapter heading before it, else the first
# line. And the line that a PageDown from line $1 stops at: the next heading, else the end.
heading_before() {
  local at=0 chapter
  for chapter in "${chapters[@]}"; do [ "$chapter" -lt "$1" ] && at=$chapter; done
  echo "$at"
}
heading_after() {
  local chapter
  for chapter in "${chapters[@]}"; do [ "$chapter" -gt "$1" ] && { echo "$chapter"; return; }; done
  echo "$last"
}
ends_as_reader_quits() {
  press alt+f
  press x
  wait_exit "$PLAYER_PID"
  [ "$EXIT_STATUS" = 0 ] || fail "$1: the player did not end on 終了 ($EXIT_STATUS)"
}

# To its end with Down, each title the line of tessivel book; Down at the end changes nothing.
start_player --book "$book"
expect_title "${titles[0]}" "opening the book"
for ((i = 1; i <= last; i++)); do key_then_title Down "${titles[i]}"; done
key_then_title Down "${titles[last]}"
pass "the book read to its end, ${#titles[@]} lines as tessivel book made them"
# PageUp from the end: to the heading of the last chapter, then to each one before it, then to
# the first line; PageUp there does nothing.
at=$last
while [ "$at" -gt 0 ]; do
  at=$(heading_before "$at")
  key_then_title Prior "${titles[at]}"
done
key_then_title Prior "${titles[0]}"
key_then_title Down "${titles[1]}"   # reads on from the first line again
pass "PageUp back by chapter to the first line"
ends_as_reader_quits "reading to the end"
[ -s "$WORK/player.log" ] && fail "the player said: $(cat "$WORK/player.log")"
[ "$(ls "$WORK")" = "$(printf '%s\n' book.log player.log runtime story.txt 吾輩.txt)" ] ||
  fail "something was written beside the book: $(ls "$WORK")"

# PageDown chapter by chapter to the end, PageUp back to the heading, Up a step at a time.
start_player --book "$book"
expect_title "${titles[0]}" "opening the book again"
at=0
while [ "$at" -lt "$last" ]; do
  at=$(heading_after "$at")
  key_then_title Next "${titles[at]}"
done
key_then_title Next "${titles[last]}"   # at the end: nothing more
key_then_title Prior "${titles[$(heading_before "$last")]}"
second=${chapters[1]}
key_then_title Prior "${titles[second]}"
key_then_title Down "${titles[second + 1]}"
key_then_title Prior "${titles[second]}"  # from inside the chapter, to its heading
key_then_title Up "${titles[second - 1]}"  # Up takes back a step of a PageDown
ends_as_reader_quits "paging"
pass "PageDown to the next chapter and PageUp back"

# --resume: killed with SIGKILL once the place of a PageDown is on the disk, the next run with no
# file takes the book up at that chapter's heading.
start_player --resume --book "$book"
expect_title "${titles[0]}" "opening with --resume"
for i in $(seq 100); do compgen -G "$places/*.place" >/dev/null && break; sleep 0.05; done
place=$(compgen -G "$places/*.place" | head -n1)
[ -n "$place" ] || { fail "no place file in $places"; finish; }
opened=$(md5sum <"$place")
first=${chapters[0]}
[ "$first" -eq 0 ] && first=${chapters[1]}
key_then_title Next "${titles[first]}"
for i in $(seq 100); do [ "$(md5sum <"$place")" != "$opened" ] && break; sleep 0.05; done
[ "$(md5sum <"$place")" != "$opened" ] || fail "the place was not kept after the PageDown"
kill -9 "$PLAYER_PID"
wait_exit "$PLAYER_PID"
start_player --resume --book
expect_title "${titles[first]}" "--resume --book with no file after kill -9"
key_then_title Down "${titles[first + 1]}"
key_then_title Prior "${titles[first]}"
ends_as_reader_quits "resumed"
[ -s "$WORK/player.log" ] && fail "resuming said: $(cat "$WORK/player.log")"
pass "--resume of a book after kill -9"

# Without a file, Down opens the dialog, and the book chosen there is read as a book.
start_player --book
expect_title "Tessivel Ver.2.0" "starting with --book and no file"
press Down
type_into_dialog "$book"
expect_title "${titles[0]}" "the book chosen in the dialog"
ends_as_reader_quits "the dialog"

# --auto reads a book on by itself, as it does a story, to its last line, where it stops. (A line
# on the way shows for half a second only, which a loaded machine's look at the title may miss.)
# Each line shows for half a second: the last one is looked for up to half a minute.
start_player --book --auto 0.5 "$book"
for i in 1 2 3 4 5; do wait_title "$PLAYER_WIN" "${titles[-1]}" 2>/dev/null && break; done
expect_title "${titles[-1]}" "--auto on a book to its end"
ends_as_reader_quits "auto"
pass "the dialog and --auto with --book"

finish
