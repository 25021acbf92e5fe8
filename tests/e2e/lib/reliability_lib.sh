# Sourced by the reliability tests: run a program with a bound on its time and its memory, and
# make the files that are not stories.
#
#   run_bounded SECONDS MEGABYTES OUTPUT cmd...   # sets BOUNDED_STATUS, BOUNDED_WHY, BOUNDED_PEAK_MB
#   kb PID VmRSS / mb_of PID VmHWM                # a process's memory from /proc/PID/status
#   make_not_stories FOLDER .txt|.tvn             # the files that are not stories
#   (and harness.sh's begin_test, verdict.sh's fail, pass, skip, finish, terminal_session.sh's term_*)

source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# Field $2 of /proc/$1/status (VmRSS, VmHWM, ...) in kB, as the kernel gives it.
kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
# The same in MB, rounded down, or 0 once the process is gone.
mb_of() {
  local kilobytes
  kilobytes=$(kb "$1" "$2" 2>/dev/null)
  echo $((${kilobytes:-0} / 1024))
}

# Runs a command (stdin from /dev/null, stdout and stderr to OUTPUT) and ends it if it runs past
# SECONDS or its resident memory passes MEGABYTES, so a program that blocks or fills the memory
# is caught without hanging the test or the machine. A memory bound is used rather than ulimit,
# which the address sanitizer's reservations would trip.
# BOUNDED_WHY: "" when the program ended by itself, "time" or "memory" when it was ended.
run_bounded() {
  local seconds=$1 megabytes=$2 output=$3
  shift 3
  "$@" </dev/null >"$output" 2>&1 &
  local pid=$! ticks=0 limit=$((seconds * 20)) rss
  remember_pid "$pid"
  BOUNDED_WHY="" BOUNDED_PEAK_MB=0
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(mb_of "$pid" VmRSS)
    [ "$rss" -gt "$BOUNDED_PEAK_MB" ] && BOUNDED_PEAK_MB=$rss
    if [ "$rss" -gt "$megabytes" ]; then BOUNDED_WHY=memory; break; fi
    if [ "$ticks" -ge "$limit" ]; then BOUNDED_WHY=time; break; fi
    # A zombie has ended already: stop polling it.
    grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null && break
    sleep 0.05
    ticks=$((ticks + 1))
  done
  [ -n "$BOUNDED_WHY" ] && kill -KILL "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null  # without the shell's own "Killed" line
  BOUNDED_STATUS=$?
  _forget_pid "$pid"
}

# Describes how a bounded run ended, for messages.
bounded_outcome() {
  if [ -n "$BOUNDED_WHY" ]; then
    echo "ended by the test ($BOUNDED_WHY), peak ${BOUNDED_PEAK_MB} MB"
  else
    echo "exit $BOUNDED_STATUS, peak ${BOUNDED_PEAK_MB} MB"
  fi
}

# The files that are not stories, made in folder $1 with the extension $2 (.txt or .tvn):
#   folder$2 a directory, fifo$2 a FIFO nobody writes to, zero$2 a link to /dev/zero,
#   binary$2 a megabyte of random bytes, bytes$2 every byte value from 0 to 255 three times over,
#   long$2 one line of three million characters ("65 " a million times for a .tvn).
make_not_stories() {
  local dir=$1 ext=$2
  mkdir -p "$dir/folder$ext"
  mkfifo "$dir/fifo$ext"
  ln -s /dev/zero "$dir/zero$ext"
  head -c 1048576 /dev/urandom >"$dir/binary$ext"
  python3 - "$dir/bytes$ext" "$dir/long$ext" "$ext" <<'PY'
import sys
open(sys.argv[1], "wb").write(bytes(range(256)) * 3)
line = b"65 " * 1000000 if sys.argv[3] == ".tvn" else b"a" * 3000000
open(sys.argv[2], "wb").write(line)
PY
}

# A terminal for a program that wants one: term_start, term_wait, term_screen, term_keys, ...
source "$(dirname "${BASH_SOURCE[0]}")/terminal_session.sh"

# True when the program was built with the address sanitizer, whose quarantine of freed memory
# makes its resident size say nothing about the program's own use of memory.
is_sanitized() { ldd "$1" 2>/dev/null | grep -q libasan; }

# Arithmetic on the fractional seconds of `date +%s.%N`, without bc: calc "EXPRESSION" prints its
# value (awk's), so calc "$now - $then > 1.5" prints 1 or 0.
calc() { awk "BEGIN { print ($1) }"; }
