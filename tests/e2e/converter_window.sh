#!/usr/bin/env bash
# tessconv's window as a person meets it: its caption, size and title-bar buttons, files dragged
# onto it from another program, and each of its message boxes answered with keys.
source "$(dirname "$0")/lib/converter_lib.sh"
begin_test

start_x_session
start_converter
win=$CONV_WIN

wait_title "$win" "TSファイル変換" || fail "caption"
read -r width height < <(xwininfo -id "$win" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[ "$width $height" = "168 142" ] || fail "client area ${width}x${height}, want 168x142 at 96 dpi"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
grep -q 'minimum size: 168 by 142' <<<"$hints" && grep -q 'maximum size: 168 by 142' <<<"$hints" ||
  fail "the window can be resized: $hints"
# Motif hints: functions and decorations without minimise and maximise (functions 0x08, 0x10; decorations 0x20, 0x40).
read -r _ functions decorations _ < <(xprop -id "$win" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g')
(( (functions & 0x18) == 0 && (decorations & 0x60) == 0 )) || fail "motif hints ask for minimise or maximise"
actions=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
[[ "$actions" != *MAXIMIZE* && "$actions" != *RESIZE* && "$actions" == *CLOSE* ]] ||
  fail "the window manager offers: $actions"
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) " ] || fail "icons: [$icons]"
expect_icon_in_16_colours "$win" "the converter's window"
shot converter-window

read -r cx cy < <(client_origin "$win")
on_label_x=$((cx + 40)) on_label_y=$((cy + 30))     # Label1 spans 4,8 to 161,63
off_label_x=$((cx + 80)) off_label_y=$((cy + 110))  # the window below the label

# Two files dropped on the label: the first is converted, the second ignored.
printf 'A\r\n' >"$WORK/first story.txt"
printf 'B' >"$WORK/second.txt"
drag_files $on_label_x $on_label_y "$WORK/first story.txt" "$WORK/second.txt"
[ "$DRAGGED" = dropped ] || fail "the window refused dropped files"
wait_contents "$WORK/first story.tvn" "65 13 10 " || fail "the first dropped file was not converted"
sleep 0.5
[ -e "$WORK/second.tvn" ] && fail "a second dropped file was converted too"

# A drop on the window outside the label converts the same way.
drag_files $off_label_x $off_label_y "$WORK/second.txt"
wait_contents "$WORK/second.tvn" "66 13 10 " || fail "a drop beside the label was not converted"

# A file that is not a story text: the message, OK only, and nothing written.
drag_files $on_label_x $on_label_y "$WORK/second.tvn"
expect_box "$CONV_PID" "このファイルはテキストファイルではありません。" >/dev/null
[ "$(buttons_of_box)" = "OK" ] || fail "the message offers [$(buttons_of_box)], want OK alone"
shot converter-not-text
press Return
window_gone "$CONV_PID" tessconv || fail "the message stayed up"
[ "$(cat "$WORK/second.tvn")" = "66 13 10 " ] || fail "the .tvn dropped on itself changed"

# An existing .tvn: the question, Japanese Yes and No; No keeps the old file.
printf 'C' >"$WORK/first story.txt"
drag_files $on_label_x $on_label_y "$WORK/first story.txt"
expect_box "$CONV_PID" "上書きしますか" >/dev/null
buttons=$(buttons_of_box)
[[ "$buttons" == *"はい(Y)"* && "$buttons" == *"いいえ(N)"* ]] || fail "question buttons [$buttons]"
shot converter-overwrite
press alt+n
window_gone "$CONV_PID" tessconv || fail "the question stayed up after No"
sleep 0.3
[ "$(cat "$WORK/first story.tvn")" = "65 13 10 " ] || fail "No replaced the .tvn"

# The same again. While the question is up (moved aside) the window refuses another drop, then
# Return takes the default, Yes.
drag_files $on_label_x $on_label_y "$WORK/first story.txt"
box=$(expect_box "$CONV_PID" "上書きしますか")
xdotool windowmove "$box" 900 600
sleep 0.3
drag_files $on_label_x $on_label_y "$WORK/second.txt"
[ "$DRAGGED" = refused ] || fail "a drop was taken while a conversion was asking"
xdotool windowactivate --sync "$box" 2>/dev/null
press Return
wait_contents "$WORK/first story.tvn" "67 13 10 " || fail "Yes, the default, did not replace the .tvn"

# A folder that is named like a story: one box naming it and the cause; the window goes on.
mkdir "$WORK/folder.txt"
drag_files $on_label_x $on_label_y "$WORK/folder.txt"
expect_box "$CONV_PID" "ファイルを読み込めません。*folder.txt*フォルダーです。" like >/dev/null
shot converter-failure
press Return
window_gone "$CONV_PID" tessconv || fail "the failure box stayed up"
[ -e "$WORK/folder.tvn" ] && fail "a failed conversion wrote a .tvn"
drag_files $on_label_x $on_label_y "$WORK/second.txt"
expect_box "$CONV_PID" "上書きしますか" >/dev/null && press Return
window_gone "$CONV_PID" tessconv || fail "the window took no drop after a failure"

# The close button ends the program.
xdotool windowactivate --sync "$win" 2>/dev/null
press alt+F4
wait_exit "$CONV_PID"
[ "$EXIT_STATUS" = 0 ] || fail "closing the window did not end tessconv with status 0"

finish
