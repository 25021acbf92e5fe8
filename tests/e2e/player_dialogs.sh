#!/usr/bin/env bash
# The open command when nothing comes of it, and the About box, read back from the real boxes.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test
start_x_session

empty=$(make_story empty.tvn)
: >"$empty"
story=$(make_story story.tvn "雨の朝。" "傘を持って出る。" "星[*]印 &F [*][*] tessplay")

start_player
expect_title "Tessivel Ver.2.0" "the start"

# The About box, under the program's name; the title stays.
press alt+h
press v
window_titled "$PLAYER_PID" tessplay >/dev/null || fail "no About box titled tessplay"
about=$(text_of_box)
IFS= read -r -d '' want <<'TEXT'
Tessivel Ver.2.01

TEXT
[ "${about:0:${#want}}" = "$want" ] || fail "About box reads [$about]"
[ "$(printf '%s\n' "$about" | wc -l)" -eq 3 ] || fail "About box is not three lines: [$about]"
press Return
window_gone "$PLAYER_PID" tessplay || fail "the About box stayed open"
expect_title "Tessivel Ver.2.0" "the About box"

# A cancelled dialog is reported as a file that cannot be opened.
press Down
window_titled "$PLAYER_PID" "ファイルを開く" >/dev/null || fail "Down did not ask for a story"
press Escape
expect_error_box "cancelled dialog"
expect_title "Now Loading..." "the cancelled dialog"

# A typed name that does not exist comes back from the dialog and fails to open.
press Down
type_into_dialog "$WORK/no such story.tvn"
expect_error_box "missing file"
expect_title "Now Loading..." "the missing file"

# An empty file reads, and decodes to nothing.
press alt+f
press o
type_into_dialog "$empty"
expect_error_box "empty file"
expect_title "Now Loading..." "the empty file"

# Nothing is loaded: Down asks again, and a good story now reads.
press Down
type_into_dialog "$story"
expect_title "雨の朝。" "opening a story"
key_then_title Down "傘を持って出る。"
key_then_title Down "星[*]印 &F [*][*] tessplay"   # what Qt might take for its own marks stays

finish
