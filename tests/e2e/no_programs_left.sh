#!/usr/bin/env bash
# After the tests (the clean-up of a ctest fixture that every end-to-end test requires): no
# program of this build, an executable under FOLDER, may still run once the test that started
# it has ended. A process below a running ctest belongs to a test still running and is left
# alone, and so are the programs of every other build on the machine. Each process left behind
# is named, then ended (SIGTERM, SIGKILL after 10 s), and the check fails.
# Usage: no_programs_left.sh FOLDER
#   PROGRAMS_LEFT_GRACE   seconds a process may still take to end, default 10
source "$(dirname "$0")/lib/harness.sh"
begin_test
folder=$(realpath "${1:?usage: no_programs_left.sh FOLDER}")
grace=${PROGRAMS_LEFT_GRACE:-10}

# True when process $1 or one of its forebears is a ctest.
under_ctest() {
  local pid=$1 stat i
  for ((i = 0; i < 100 && pid > 1; i++)); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ctest ] && return 0
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    set -- $stat
    pid=$2
  done
  return 1
}

# The processes whose program file is (or was, before a rebuild removed it) under $folder.
left_behind() {
  local exe pid
  find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$folder/*" 2>/dev/null | while read -r exe; do
    pid=${exe#/proc/} pid=${pid%/exe}
    under_ctest "$pid" || echo "$pid"
  done
}

left=$(left_behind)
deadline=$((SECONDS + grace))
while [ -n "$left" ] && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.1
  left=$(left_behind)
done
if [ -z "$left" ]; then
  pass "no program under $folder/ is running"
else
  fail "programs under $folder/ still run after the tests that started them:"
  ps -o pid=,ppid=,stat=,pcpu=,etime=,args= -p "$(echo $left | tr ' ' ,)" >&2
  for pid in $left; do
    _end_started "$pid" "$(_start_time_of "$pid" || true)"
  done
  echo "they were ended" >&2
fi
finish
