#!/usr/bin/env bash
# tessplay FILE opens the story at start, with the open command's message when it cannot;
# --decoy hides the story's line while the window is minimised; --help and --version.
source "$(dirname "$0")/lib/player_lib.sh"
begin_test

"$TESSPLAY" --help | grep -q -- "--decoy" || fail "--help does not name --decoy"
"$TESSPLAY" --version | grep -qx "tessplay (Tessivel) 2.0.1" || fail "--version: [$("$TESSPLAY" --version)]"
"$TESSPLAY" --no-such-option >/dev/null 2>&1 && fail "an unknown option was accepted"
# Behind Qt's own options too: answered, not taken for a wrong option.
for option in --help --version; do
  status=0
  "$TESSPLAY" -platform offscreen "$option" >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" = 0 ] && ! grep -q "^tessplay:" "$WORK/err" && cmp -s "$WORK/out" <("$TESSPLAY" "$option") ||
    fail "-platform offscreen $option: [$status] [$(head -c 200 "$WORK/err")]"
done
# Help that cannot be written (a full disk) is a failure, said on standard error.
for option in --help --version; do
  status=0
  "$TESSPLAY" "$option" >/dev/full 2>"$WORK/err" || status=$?
  [ "$status" = 1 ] && grep -qx 'tessplay: standard output: cannot write: "No space left on device"' "$WORK/err" ||
    fail "$option to a full disk: [$status] [$(cat "$WORK/err")]"
done

start_x_session
story=$(make_story "物語.tvn" "最初の行。" "次の行。")
empty=$(make_story empty.tvn)
: >"$empty"

start_player "$story"
expect_title "最初の行。" "tessplay FILE"
key_then_title Down "次の行。"
end_process "$PLAYER_PID"

for bad in "$WORK/missing.tvn" "$empty" "$WORK"; do
  start_player "$bad"
  expect_error_box "tessplay $bad"
  expect_title "Now Loading..." "tessplay $bad"
  end_process "$PLAYER_PID"
done

start_player --decoy "メモ帳" "$story"
expect_title "最初の行。" "--decoy before minimising"
press space
for i in $(seq 50); do [ "$(wm_state_of "$PLAYER_WIN")" = Iconic ] && break; sleep 0.1; done
[ "$(wm_state_of "$PLAYER_WIN")" = Iconic ] || fail "Space did not iconify"
expect_title "メモ帳" "--decoy while minimised"
xdotool windowactivate --sync "$PLAYER_WIN"
expect_title "最初の行。" "--decoy after restoring"
key_then_title Down "次の行。"

finish
