#!/usr/bin/env bash
# tessplay FILE.txt: a story text named on the command line opens at once, encoded in memory as
# tessconv would encode it, and reads on as its .tvn would; nothing is written beside it. What
# tessconv refuses takes the open command's failure path, the reason on standard error.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test
start_x_session
mkdir "$WORK/texts"

# What the player itself said on standard error, without the toolkit's notes.
said() { grep '^tessplay: ' "$WORK/player.log"; }

# A UTF-8 story read to one of its ends.
printf '%s\r\n' "最初の行。" "行く? ?? [a],[b]" "[a]Aを選んだ。 :: END" "[b]Bを選んだ。 :: END" \
  >"$WORK/texts/朝の物語.txt"
start_player "$WORK/texts/朝の物語.txt"
expect_title "最初の行。" "tessplay 朝の物語.txt"
key_then_title Down "行く?"
key_then_title 2 "Bを選んだ。"
key_then_title Down "Bを選んだ。"
said && fail "a story that opened said something"
end_process "$PLAYER_PID"

# Code page 932, as Windows editors save it, under a name in capitals, its last line without
# a line end.
printf '%s\r\n%s' "二つ目の物語。" "その次。" | iconv -f UTF-8 -t CP932 >"$WORK/texts/STORY.TXT" ||
  fail "iconv cannot write code page 932"
start_player "$WORK/texts/STORY.TXT"
expect_title "二つ目の物語。" "tessplay STORY.TXT in code page 932"
[ -n "${PLAYER_SHOTS:-}" ] && import -window root "$PLAYER_SHOTS/player-story-text.png"
key_then_title Down "その次。"
end_process "$PLAYER_PID"

# Saved by a Linux editor: LF line ends and no CR at all, each LF ending a line as tessconv reads it.
printf '%s\n' "一行目。" "二行目。 :: END" >"$WORK/texts/lf.txt"
start_player "$WORK/texts/lf.txt"
expect_title "一行目。" "tessplay lf.txt"
key_then_title Down "二行目。"
end_process "$PLAYER_PID"

[ "$(cd "$WORK/texts" && ls | sort | tr '\n' ' ')" = "STORY.TXT lf.txt 朝の物語.txt " ] ||
  fail "something was written beside the story texts: $(ls "$WORK/texts")"

# A line too long for the converter, a folder named like a story text: the box, the title of
# the failed open, and the reason on standard error.
python3 -c 'import sys; sys.stdout.write("ok\r\nok\r\n" + "x" * 32766 + "\r\nok\r\n")' >"$WORK/texts/long.txt"
mkdir "$WORK/texts/folder.txt"
for refused in "long.txt:3: line too long: a line holds at most 32765 characters" \
  'folder.txt: cannot read: "Is a directory"'; do
  name=${refused%%:*}
  start_player "$WORK/texts/$name"
  expect_error_box "tessplay $name"
  expect_title "Now Loading..." "tessplay $name"
  want="tessplay: $WORK/texts/$refused"
  [ "$(said)" = "$want" ] && pass "$name: the reason on standard error" ||
    fail "$name: wanted [$want], got [$(said)]"
  # Nothing is loaded: Down asks for a story with the dialog, which offers .tvn files as ever.
  press Down
  window_titled "$PLAYER_PID" "ファイルを開く" >/dev/null || fail "Down after $name opened no dialog"
  end_process "$PLAYER_PID"
done
[ -e "$WORK/texts/long.tvn" ] && fail "a refused story text left a .tvn"

finish
