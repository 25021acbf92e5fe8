#!/usr/bin/env bash
# From a story written in code page 932, as a Windows editor saves it, to the reader: tessconv
# converts it from its command line, tessplay opens the .tvn and the story is read to both of
# its endings with the keys, every title read back from the X server.
source "$(dirname "$0")/lib/converter_lib.sh"
source "$(dirname "$0")/lib/player_lib.sh"
begin_test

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

# Starts tessplay on the .tvn and checks the first line.
read_story() {
  start_player "$tvn"
  expect_title "朝の物語。" "opening"
}

read_story
key_then_title Down "雨が降っている。"
key_then_title Down "出かけますか？"
key_then_title Down "出かけますか？"      # waits for the answer
key_then_title 1 "外に出た。ｱﾒだ。"
shot chain-player-katakana
key_then_title Down "歩き続ける。"
key_then_title Down " "                   # the jump's line break
key_then_title Down "分かれ道。"          # FlagA on: to [濡れ]
key_then_title Down " "
key_then_title Down "道は濡れている。"
key_then_title Down "道は濡れている。"    # the end
end_process "$PLAYER_PID"

read_story
key_then_title Down "雨が降っている。"
key_then_title Down "出かけますか？"
key_then_title 2 "家に残った。"           # FlagA off
key_then_title Down "分かれ道。"          # to [乾き]
key_then_title Down " "
key_then_title Down "道は乾いている。"
key_then_title Down "道は乾いている。"
end_process "$PLAYER_PID"

finish
