#!/usr/bin/env bash
# A story's line ends, one table of texts through every way a story is converted: tessconv's
# command line on a display, a drop onto its window, its command line without a display, and
# `tessivel encode`. A text that holds no CR at all (as a Linux editor saves it) ends its lines at
# each LF and gives the very .tvn of its CR LF twin; a text that holds any CR keeps CR LF and lone
# CR as line ends, and a lone LF stays a character of its line. Then a story saved with LF line
# ends is read to its end in tessplay, its titles read back from the X server.
source "$(dirname "$0")/lib/converter_lib.sh"
source "$(dirname "$0")/lib/player_lib.sh"
: "${TESSCONV:?}" "${TESSIVEL:?}" "${TESSPLAY:?}"
begin_test
start_x_session

# name | the text (printf format) | the .tvn it gives
rows=(
  "lf_only|A\nB\n|65 13 10 66 13 10 "
  "cr_lf|A\r\nB\r\n|65 13 10 66 13 10 "
  "lone_cr|A\rB\r|65 13 10 66 13 10 "
  "lf_without_last_end|A\nB|65 13 10 66 13 10 "
  "lf_empty_last_line|A\n\n|65 13 10 13 10 "
  "mixed_lone_lf_stays|A\r\nB\nC\r\n|65 13 10 66 10 67 13 10 "
  "mixed_lf_and_lone_cr|A\nB\rC|65 10 66 13 10 67 13 10 "
  "empty||"
  "japanese_lf|\xe3\x81\x82\n\xe3\x81\x84\n|-32096 13 10 -32094 13 10 "
)

# Every way writes a fresh .tvn from $1.txt in a folder of its own ($2 names the way).
convert() {
  local story=$1 way=$2
  case $way in
    command_line)
      start_converter "$story.txt"
      wait_exit "$CONV_PID"
      [ "$EXIT_STATUS" = 0 ] || fail "$way: tessconv ended with [$EXIT_STATUS]"
      ;;
    no_display)
      env -u DISPLAY "$TESSCONV" "$story.txt" </dev/null 2>"$WORK/said" ||
        fail "$way: tessconv failed: $(cat "$WORK/said")"
      ;;
    encode)
      "$TESSIVEL" encode "$story.txt" 2>"$WORK/said" || fail "$way: failed: $(cat "$WORK/said")"
      ;;
    drop)
      drag_files "$DROP_X" "$DROP_Y" "$story.txt"
      [ "$DRAGGED" = dropped ] || fail "$way: the window refused the file"
      local i
      for ((i = 0; i < 200; i++)); do [ -e "$story.tvn" ] && break; sleep 0.05; done
      sleep 0.2  # the .tvn appears by a rename, whole
      ;;
  esac
}

start_converter
read -r cx cy < <(client_origin "$CONV_WIN")
DROP_X=$((cx + 40)) DROP_Y=$((cy + 30))
drop_window=$CONV_PID

for way in command_line drop no_display encode; do
  for row in "${rows[@]}"; do
    IFS='|' read -r name text want <<<"$row"
    dir=$WORK/$way/$name
    mkdir -p "$dir"
    # shellcheck disable=SC2059
    printf "$text" >"$dir/story.txt"
    convert "$dir/story" "$way"
    if [ ! -e "$dir/story.tvn" ]; then
      fail "$way, $name: no .tvn was written"
    elif [ "$(cat "$dir/story.tvn")" != "$want" ]; then
      fail "$way, $name: the .tvn holds [$(cat "$dir/story.tvn")], want [$want]"
    else
      pass "$way, $name: [$want]"
    fi
  done
done
end_process "$drop_window"

# An LF story of a choice, a jump and an end, read to its end: each Down's title from the server.
story=$WORK/read/story
mkdir -p "$WORK/read"
printf '%s\n' '朝です。' '右か左か ?? [left],[right]' '[left]左へ。 >> [end]' '[right]右へ。' \
  '[end]おしまい。 :: END' '読まれない行' >"$story.txt"
"$TESSIVEL" encode "$story.txt" || fail "the LF story does not encode"
cmp -s "$story.tvn" <(sed 's/$/\r/' "$story.txt" >"$WORK/read/twin.txt" &&
  "$TESSIVEL" encode "$WORK/read/twin.txt" && cat "$WORK/read/twin.tvn") ||
  fail "the LF story and its CR LF twin give different .tvn files"
start_player "$story.tvn" || fail "no player window"
win=$PLAYER_WIN
steps=(
  "-|朝です。"
  "Down|右か左か"
  "2|右へ。"
  "Down|おしまい。"
  "Down|おしまい。"
)
for step in "${steps[@]}"; do
  IFS='|' read -r key title <<<"$step"
  [ "$key" = - ] || press "$key"
  if wait_title "$win" "$title"; then
    pass "tessplay, after $key: [$title]"
  else
    fail "tessplay, after $key: the title is [$(title_of "$win")], want [$title]"
  fi
done
import -window root "$WORK/lf-story.png" 2>/dev/null && [ -n "${STORY_SHOTS:-}" ] &&
  cp "$WORK/lf-story.png" "$STORY_SHOTS/"
end_process "$PLAYER_PID"

finish
