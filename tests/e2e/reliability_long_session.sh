#!/usr/bin/env bash
# Long sessions in tessplay under a real X server, with its memory read from /proc before and after:
#  1. a story of 100 000 lines read with Down held down in the X server's auto-repeat for
#     HOLD_SECONDS (default 60): the title then shows the line reached, and one more Down the next;
#  2. OPENS (default 10 000) opens through the real menu and open-file dialog, alternating
#     between two stories: each shows its first line, and the memory does not keep growing.
# The memory may grow by what the loaded story and the toolkit's warm-up take, not with the
# number of keys or opens. Needs TESSPLAY. Prints the figures as "figure:" lines.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/reliability_lib.sh"
begin_test
: "${TESSPLAY:?}"
TESSPLAY=$(realpath "$TESSPLAY")  # it is started from the stories' folder below
hold_seconds=${HOLD_SECONDS:-60}
opens=${OPENS:-10000}
repeat_rate=${REPEAT_RATE:-100}  # keys a second while Down is held
drive="$(dirname "$0")/../support/xdrive.py"
# Under the address sanitizer the figures are shown, but the memory is not judged by them.
judge_memory=yes
is_sanitized "$TESSPLAY" && judge_memory=""
# memory_check WHAT GROWTH_KB ALLOWED_KB DETAIL
memory_check() {
  if [ "$2" -le "$3" ]; then
    pass "$1: memory grew by $2 kB (allowed $3 kB)"
  elif [ -z "$judge_memory" ]; then
    echo "note: $1: memory grew by $2 kB, not judged in a sanitizer build"
  else
    fail "$1: memory grew by $2 kB, more than $3 kB${4:+, $4}"
  fi
}

work=$WORK
start_x_session

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def tvn(text):
    codes = []
    for ch in text:
        b = ch.encode("cp932")
        codes.append(b[0] if len(b) == 1 else b[0] * 256 + b[1] - 65536)
    return "".join(f"{c} " for c in codes)
open(work + "/long.tvn", "w").write(tvn("".join(f"行 {i:06d} です\r\n" for i in range(1, 100001))))
open(work + "/a.tvn", "w").write(tvn("Story A, its first line\r\nA goes on\r\n"))
open(work + "/b.tvn", "w").write(tvn("物語 B の最初の行\r\nB goes on\r\n"))
PY

line_of_title() { sed -n 's/^行 0*\([0-9][0-9]*\) です$/\1/p'; }

# --- 1. Down held in auto-repeat --------------------------------------------------------------
xset r on
xset r rate 250 "$repeat_rate"
"$TESSPLAY" "$work/long.tvn" >/dev/null 2>&1 &
pid=$!
remember_pid "$pid"
win=$(window_of_pid "$pid") || { fail "no window for the long story"; finish; }
wait_title "$win" "行 000001 です" || fail "the long story did not open"
xdotool windowactivate --sync "$win"
sleep 0.5
rss_before=$(kb "$pid" VmRSS)
xdotool keydown Down
sleep "$hold_seconds"
xdotool keyup Down
# The title settles once the repeats stop (at once when the player kept up with them): the
# figure is how long after the key came up it last changed.
up=$(date +%s.%N)
title=$(title_of "$win") changed=$up
for i in $(seq 40); do
  sleep 0.25
  now_title=$(title_of "$win") now=$(date +%s.%N)
  if [ "$now_title" != "$title" ]; then
    title=$now_title changed=$now
  elif [ "$(calc "$now - $changed >= 0.75")" = 1 ]; then
    break
  fi
done
settle_s=$(printf '%.2f' "$(calc "$changed - $up")")
reached=$(printf '%s' "$title" | line_of_title)
rss_after=$(kb "$pid" VmRSS) hwm=$(kb "$pid" VmHWM)
echo "figure: Down held ${hold_seconds} s at ${repeat_rate}/s: line ${reached:-?} reached, title settled ${settle_s} s after the key came up; VmRSS ${rss_before} -> ${rss_after} kB, VmHWM ${hwm} kB"
if [ -z "$reached" ]; then
  fail "after holding Down the title is [$(title_of "$win")], not a line of the story"
else
  # At least half the repeats the server sent after its 250 ms delay must have been read.
  least=$(( (hold_seconds * repeat_rate - repeat_rate / 4) / 2 ))
  [ "$reached" -ge "$least" ] || fail "only line $reached reached after ${hold_seconds} s (at least $least wanted)"
  press Down
  want=$(printf '行 %06d です' $((reached + 1)))
  wait_title "$win" "$want" && pass "Down held: line $reached, and one Down more shows the next"
fi
memory_check "Down held" $((rss_after - rss_before)) 4096
end_process "$pid"
xset r rate 660 25

# --- 2. alternating opens through the menu and the dialog -------------------------------------
# Started in the stories' folder, where the dialog begins, so their names alone can be typed.
(cd "$work" && exec "$TESSPLAY" >/dev/null 2>&1) &
pid=$!
remember_pid "$pid"
win=$(window_of_pid "$pid") || { fail "no window for the opens"; finish; }
wait_title "$win" "Tessivel Ver.2.0"
xdotool windowactivate --sync "$win"
sleep 0.5
rss_start=$(kb "$pid" VmRSS)
if python3 "$drive" opens "$pid" "$win" "$opens" a.tvn "Story A, its first line" \
    b.tvn "物語 B の最初の行" >"$work/figures"; then
  figure() { awk -v key="$1" '$1 == key { print $2 }' "$work/figures"; }
  warm=$(figure rss_kb_after_first_tenth) end=$(figure rss_kb_at_end)
  echo "figure: ${opens} opens in $(figure seconds) s; VmRSS ${rss_start} kB at start, ${warm} kB after $(figure after_opens) opens, ${end} kB at the end, VmHWM $(figure hwm_kb_at_end) kB"
  # The title is right afterwards, and the story goes on from it.
  want="物語 B の最初の行"
  [ $((opens % 2)) -eq 1 ] && want="Story A, its first line"
  [ "$(title_of "$win")" = "$want" ] || fail "after the opens the title is [$(title_of "$win")]"
  press Down
  case $want in Story*) next="A goes on" ;; *) next="B goes on" ;; esac
  wait_title "$win" "$next" && pass "after ${opens} opens the story reads on"
  # Past the warm-up an open may not keep memory: 512 kB in all for what the toolkit still
  # settles, and 128 bytes an open. (A dialog or box built afresh for every open kept 1.4 kB.)
  growth=$((end - warm))
  allowed=$((512 + (opens - opens / 10) * 128 / 1024))
  memory_check "opens after the warm-up" "$growth" "$allowed" \
    "$((growth * 1024 / (opens - opens / 10))) bytes an open"
else
  fail "the opens did not go through: $(cat "$work/figures")"
fi
end_process "$pid"

finish
