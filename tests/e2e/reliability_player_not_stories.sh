#!/usr/bin/env bash
# Files that are not stories, opened in tessplay under a real X server: named on its command line
# and typed into its open-file dialog. A folder, a FIFO, /dev/zero and a file of every byte value
# fail along the "ファイルが開けません" path at once, without blocking the window or filling the
# memory; a binary file and lines of a million characters give a story, a stopped story or the
# message; the window answers afterwards.
# Needs TESSPLAY: the program to run.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/reliability_lib.sh"
begin_test
: "${TESSPLAY:?}"

work=$WORK
start_x_session
make_not_stories "$work" .tvn
python3 -c 'import sys; open(sys.argv[1], "w").write("65 " * 1000000 + "13 10 ")' "$work/longline.tvn"
readonly million_a=$(head -c 1000000 /dev/zero | tr '\0' A)
readonly memory_mb=500

# What opening led to, within $3 seconds, for the player $1 with main window $2: "message" when
# the box "エラー" came up (it is dismissed again), otherwise "title:" and the title once it
# has stood still for a second; "memory" when the player grew past the bound.
outcome_of_open() {
  local pid=$1 win=$2 deadline=$(($(date +%s) + $3)) box title last="" since
  since=$(date +%s.%N)
  while [ "$(date +%s)" -lt "$deadline" ]; do
    if [ "$(mb_of "$pid" VmRSS)" -gt "$memory_mb" ]; then echo memory; return; fi
    if box=$(window_titled "$pid" "エラー" 2 2>/dev/null) && [ -n "$box" ]; then
      xdotool windowactivate --sync "$box" 2>/dev/null; press Return
      echo message
      return
    fi
    title=$(title_of "$win")
    if [ "$title" != "$last" ] || [ "$title" = "Tessivel Ver.2.0" ]; then
      last=$title
      since=$(date +%s.%N)
    elif [ "$(calc "$(date +%s.%N) - $since > 1.5")" = 1 ]; then
      break
    fi
    sleep 0.1
  done
  echo "title:$last"
}

describe() { [ "${#1}" -gt 40 ] && echo "${1:0:40}... (${#1} characters)" || echo "$1"; }

# --- named on the command line --------------------------------------------------------------
declare -A wanted=(
  [folder]=message [fifo]=message [zero]=message [bytes]=message
  [binary]=any [long]="title:Now Loading..." [longline]="title:$million_a"
)
for name in folder fifo zero bytes binary long longline; do
  "$TESSPLAY" "$work/$name.tvn" >/dev/null 2>&1 &
  pid=$!
  remember_pid "$pid"
  start=$(date +%s.%N)
  win=$(window_of_pid "$pid") || { fail "tessplay $name.tvn: no window"; continue; }
  got=$(outcome_of_open "$pid" "$win" 20)
  took=$(printf '%.1f' "$(calc "$(date +%s.%N) - $start")")
  hwm=$(mb_of "$pid" VmHWM)
  want=${wanted[$name]}
  if ! kill -0 "$pid" 2>/dev/null; then
    fail "tessplay $name.tvn: the player ended ($got)"
  elif [ "$got" = memory ]; then
    fail "tessplay $name.tvn: the player grew past $memory_mb MB"
  elif [ "$want" != any ] && [ "$got" != "$want" ]; then
    fail "tessplay $name.tvn: wanted $(describe "$want"), got $(describe "$got") after ${took} s"
  else
    pass "tessplay $name.tvn: $(describe "$got") in ${took} s, peak ${hwm} MB"
  fi
  # The window still answers: the menu opens and closes the program.
  if kill -0 "$pid" 2>/dev/null; then
    xdotool windowactivate --sync "$win" 2>/dev/null
    press alt+f x
    wait_exit "$pid" 100
    [ "$EXIT_STATUS" = running ] && fail "tessplay $name.tvn: Alt+F X did not end the player"
  fi
  end_process "$pid"
done

# --- typed into the open-file dialog --------------------------------------------------------
"$TESSPLAY" >/dev/null 2>&1 &
pid=$!
remember_pid "$pid"
win=$(window_of_pid "$pid")
wait_title "$win" "Tessivel Ver.2.0"
for name in fifo zero bytes; do
  xdotool windowactivate --sync "$win" 2>/dev/null
  press Down  # with nothing loaded, Down asks for a story
  dialog=$(window_titled "$pid" "ファイルを開く" 100) || { fail "dialog for $name.tvn: no dialog"; continue; }
  xdotool type --delay 5 "$work/$name.tvn"
  press Return
  got=$(outcome_of_open "$pid" "$win" 20)
  if [ "$got" = message ]; then
    pass "dialog, $name.tvn: the message, peak $(mb_of "$pid" VmHWM) MB"
  else
    fail "dialog, $name.tvn: wanted the message, got $(describe "$got")"
  fi
  window_titled "$pid" "ファイルを開く" 2 >/dev/null 2>&1 && { fail "dialog, $name.tvn: the dialog is still open"; press Escape; }
done
# A folder typed into the dialog is entered, not opened: the dialog stays and nothing is read.
xdotool windowactivate --sync "$win" 2>/dev/null
press Down
if dialog=$(window_titled "$pid" "ファイルを開く" 100); then
  xdotool type --delay 5 "$work/folder.tvn"
  press Return
  sleep 0.5
  window_titled "$pid" "エラー" 20 >/dev/null 2>&1 && fail "dialog, folder.tvn: a folder was opened as a story"
  # The first Escape may only close the name completer's list.
  for i in 1 2 3; do
    window_titled "$pid" "ファイルを開く" 2 >/dev/null 2>&1 || break
    press Escape
    sleep 0.3
  done
  window_titled "$pid" "ファイルを開く" 2 >/dev/null 2>&1 && fail "dialog, folder.tvn: Escape left the dialog open"
  pass "dialog, folder.tvn: entered as a folder, nothing read"
else
  fail "dialog for folder.tvn: no dialog"
fi
[ "$(title_of "$win")" = "Now Loading..." ] || fail "after the failed opens the title is [$(title_of "$win")], not Now Loading..."
end_process "$pid"

finish
