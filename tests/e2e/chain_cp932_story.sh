#!/usr/bin/env bash
# From a story written in code page 932, as a Windows editor saves it, to the reader: tessconv
# converts it from its command line, tessplay opens the .tvn and the story is read to both of
# its endings with the keys, every title read back from the X server.
source "$(dirname "$0")/converter_lib.sh"

: "${TESSPLAY:?TESSPLAY must name the tessplay program}"

# Written in UTF-8 here, saved as code page 932 with CR LF line ends; ｱﾒ is half-width katakana,
# one byte each in the code page.
iconv -f UTF-8 -t CP932 >"$WORK/朝の物語.txt" <<'STORY' || { fail "iconv cannot write code page 932"; finish; }
朝の物語。
雨が降っている。 :: AON
出かけますか？ ?? [出る],[残る]
[出る]外に出た。ｱﾒだ。
歩き続ける。 >> [道]
[残る]家に残った。 :: AOFF
[道]分かれ道。 >>A [濡れ],[乾き]
[濡れ]道は濡れている。 :: END
[乾き]道は乾いている。 :: END
STORY
sed -i 's/$/\r/' "$WORK/朝の物語.txt"
iconv -f UTF-8 -t UTF-8 "$WORK/朝の物語.txt" >/dev/null 2>&1 && fail "the story is valid UTF-8, not code page 932"

start_x_session
start_converter "$WORK/朝の物語.txt"
wait_exit "$CONV_PID"
[ "$EXIT_STATUS" = 0 ] || fail "tessconv ended with [$EXIT_STATUS]: $(cat "$WORK/converter.log")"
tvn="$WORK/朝の物語.tvn"
[ -s "$tvn" ] || { fail "no .tvn was written"; finish; }
# 朝 is 92 A9 and の is 82 CC in the code page.
[ "$(head -c 14 "$tvn")" = "-27991 -32052 " ] || fail "the .tvn begins [$(head -c 40 "$tvn")]"

# Starts tessplay on the .tvn and checks each key's title.
read_story() {
  "$TESSPLAY" "$tvn" >>"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  remember_pid "$PLAYER_PID"
  PLAYER_WIN=$(window_of_pid "$PLAYER_PID") || { fail "tessplay showed no window"; return 1; }
  wait_title "$PLAYER_WIN" "朝の物語。" || fail "first line"
}
step() { press "$1"; wait_title "$PLAYER_WIN" "$2" || fail "after $1, want [$2]"; }

read_story
step Down "雨が降っている。"
step Down "出かけますか？"
step Down "出かけますか？"      # waits for the answer
step 1 "外に出た。ｱﾒだ。"
shot chain-player-katakana
step Down "歩き続ける。"
step Down " "                  # the jump's line break
step Down "分かれ道。"          # FlagA on: to [濡れ]
step Down " "
step Down "道は濡れている。"
step Down "道は濡れている。"    # the end
kill "$PLAYER_PID"

read_story
step Down "雨が降っている。"
step Down "出かけますか？"
step 2 "家に残った。"           # FlagA off
step Down "分かれ道。"          # to [乾き]
step Down " "
step Down "道は乾いている。"
step Down "道は乾いている。"
kill "$PLAYER_PID"

finish
