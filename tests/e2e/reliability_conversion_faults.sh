#!/usr/bin/env bash
# Faults during a conversion, each leaving nothing lost: the folder of the .tvn on a read-only
# mount, the disk full while the .tvn is written (a 64 KB tmpfs), and the story text removed
# between the overwrite question and the reading. Each time the old .tvn stays whole, no
# temporary file is left behind, and the message names the file and the cause. tessconv runs
# without a display in a terminal, where it asks the question, and on an X server of its own with
# its message boxes, whose text Ctrl+C copies; tessivel encode is given --force.
# Needs TESSCONV and TESSIVEL. Runs in a mount namespace of its own, so its mounts vanish with it;
# where the namespace or a mount is not allowed (not root, no CAP_SYS_ADMIN, a chroot whose / is
# no mount point) the test is skipped with the error the system gave.
source "$(dirname "$0")/lib/reliability_lib.sh"
source "$(dirname "$0")/lib/xsession.sh"
: "${TESSCONV:?}" "${TESSIVEL:?}"
unset DISPLAY WAYLAND_DISPLAY

in_own_mount_namespace "$0" "$@"

begin_test
work=$WORK
# The tmpfs mounts go after the programs: at_end runs what was remembered last first.
unmount_stages() {
  local dir status=0
  for dir in "$work"/*; do
    if mountpoint -q "$dir"; then umount "$dir" || status=1; fi
  done
  return $status
}
at_end unmount_stages

# A fresh tmpfs of $2 at $1 holding story.txt (from $3 bytes of story text) and an old story.tvn.
stage() {
  local dir=$1 size=$2 bytes=$3 said
  mkdir -p "$dir"
  said=$(mount -t tmpfs -o "size=$size" tmpfs "$dir" 2>&1) || skip "cannot mount a tmpfs: $said"
  python3 - "$dir" "$bytes" <<'PY'
import sys
folder, size = sys.argv[1], int(sys.argv[2])
line = "[start]朝です。 >> [next]\r\n"
text = (line * (size // len(line.encode("cp932")) + 1)).encode("cp932")[:size]
open(folder + "/story.txt", "wb").write(text)
open(folder + "/story.tvn", "w").write("65 66 67 13 10 " * 500)
PY
  cp "$dir/story.tvn" "$work/old-$(basename "$dir").tvn"
}

# The old .tvn is as it was, and nothing else but the story was left in the folder.
nothing_lost() {
  local dir=$1 what=$2
  cmp -s "$dir/story.tvn" "$work/old-$(basename "$dir").tvn" || fail "$what: the old .tvn was changed"
  local left
  left=$(ls -A "$dir" | grep -v -x -e story.txt -e story.tvn)
  [ -z "$left" ] || fail "$what: left behind: $left"
}

# tessconv in a terminal: answers Yes to the overwrite question, after running $3 (if any).
# Passes when its message holds the file $4 and the cause $5.
convert_in_terminal() {
  local dir=$1 what=$2 before=$3 file=$4 cause=$5
  term_start 200 40 "$TESSCONV" "$dir/story.txt"
  if ! term_wait "上書きしますか" 10; then
    fail "$what: no overwrite question: $(term_screen)"
    return
  fi
  [ -n "$before" ] && eval "$before"
  term_keys y Enter
  if ! term_wait "exit status" 20; then
    fail "$what: tessconv did not end: $(term_screen)"
    return
  fi
  local screen
  screen=$(term_screen | tr -d '\n')
  if [[ $screen != *"exit status 1"* ]]; then
    fail "$what: wanted exit status 1: $screen"
  elif [[ $screen != *"$file"* || $screen != *"$cause"* ]]; then
    fail "$what: the message does not name $file and $cause: $screen"
  else
    pass "$what: $(term_screen | grep -F -e "$cause" | head -n1)"
  fi
}

# tessivel encode --force of the story in $1 ($2 says which fault): fails with status 1, its
# message names the .tvn and the cause $3 (in the C locale's words), and nothing is lost.
encode_forced() {
  local dir=$1 what="tessivel encode, $2" cause=$3
  LC_ALL=C.UTF-8 run_bounded 20 400 "$work/out" "$TESSIVEL" encode --force "$dir/story.txt"
  if [ "$BOUNDED_STATUS" -eq 1 ] && grep -qF "$dir/story.tvn" "$work/out" &&
    grep -qF "$cause" "$work/out"; then
    pass "$what: $(head -n1 "$work/out")"
  else
    fail "$what: $(bounded_outcome): $(cat "$work/out")"
  fi
  nothing_lost "$dir" "$what"
}

# --- the folder of the .tvn is read-only ----------------------------------------------------
ro="$work/readonly"
stage "$ro" 1m 4000
mount -o remount,ro "$ro"
convert_in_terminal "$ro" "tessconv, read-only folder" "" "$ro/story.tvn" "読み取り専用の場所です。"
nothing_lost "$ro" "tessconv, read-only folder"
encode_forced "$ro" "read-only folder" "Read-only file system"

# --- the disk fills up while the .tvn is written --------------------------------------------
# 16 KB of text become about 60 KB of tokens, more than the 64 KB disk has left.
full="$work/full"
stage "$full" 64k 16000
convert_in_terminal "$full" "tessconv, disk full" "" "$full/story.tvn" "ディスクの空きが足りません。"
nothing_lost "$full" "tessconv, disk full"
encode_forced "$full" "disk full" "No space left on device"

# --- the story text is removed between the question and the reading --------------------------
gone="$work/gone"
stage "$gone" 1m 4000
convert_in_terminal "$gone" "tessconv, story removed after the question" "rm -f '$gone/story.txt'" \
  "$gone/story.txt" "ファイルが見つかりません。"
cmp -s "$gone/story.tvn" "$work/old-gone.tvn" || fail "tessconv, story removed: the old .tvn was changed"
[ "$(ls -A "$gone")" = story.tvn ] || fail "tessconv, story removed: left behind: $(ls -A "$gone")"

# --- the same faults with tessconv's message boxes on a display ------------------------------
start_x_session

# tessconv on a display: Yes to the question (after running $3), then the failure's box, whose
# text must hold the file $4 and the cause $5; the program ends with status 1.
convert_with_boxes() {
  local dir=$1 what=$2 before=$3 file=$4 cause=$5 pid box text
  "$TESSCONV" "$dir/story.txt" >/dev/null 2>&1 &
  pid=$!
  remember_pid "$pid"
  if ! box=$(window_titled "$pid" tessconv 200); then fail "$what: no question"; end_process "$pid"; return; fi
  xdotool windowactivate --sync "$box" 2>/dev/null
  text=$(text_of_box)
  [ "$text" = "上書きしますか" ] || fail "$what: the first box says [$text]"
  [ -n "$before" ] && eval "$before"
  press Return
  sleep 0.5
  if ! box=$(window_titled "$pid" tessconv 200); then fail "$what: no message after Yes"; end_process "$pid"; return; fi
  xdotool windowactivate --sync "$box" 2>/dev/null
  text=$(text_of_box)
  press Return
  wait_exit "$pid" 100
  if [[ $text != *"$file"* || $text != *"$cause"* ]]; then
    fail "$what: the message [$text] does not name $file and $cause"
  elif [ "$EXIT_STATUS" != 1 ]; then
    fail "$what: wanted exit status 1, got $EXIT_STATUS"
  else
    pass "$what: [$(echo "$text" | tr '\n' ' ')]"
  fi
  end_process "$pid"
}

convert_with_boxes "$ro" "boxes, read-only folder" "" "$ro/story.tvn" "読み取り専用の場所です。"
nothing_lost "$ro" "boxes, read-only folder"
convert_with_boxes "$full" "boxes, disk full" "" "$full/story.tvn" "ディスクの空きが足りません。"
nothing_lost "$full" "boxes, disk full"
cp "$work/old-gone.tvn" "$gone/story.tvn"
python3 -c 'import sys; open(sys.argv[1], "w").write("again\r\n")' "$gone/story.txt"
convert_with_boxes "$gone" "boxes, story removed after the question" "rm -f '$gone/story.txt'" \
  "$gone/story.txt" "ファイルが見つかりません。"
cmp -s "$gone/story.tvn" "$work/old-gone.tvn" || fail "boxes, story removed: the old .tvn was changed"

finish
