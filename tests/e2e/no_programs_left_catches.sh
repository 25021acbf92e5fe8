#!/usr/bin/env bash
# no_programs_left.sh catches a program of the build folder it is given that runs after its test
# has ended, and ends it; and it leaves alone what is no such program: another folder whose name
# begins the same, a program that only names the folder, and a program of a test still running.
source "$(dirname "$0")/lib/harness.sh"
begin_test
check="$E2E_DIR/no_programs_left.sh"
build="$WORK/build"
mkdir -p "$build/tessivel/app" "$WORK/build2" "$WORK/runner"
cp "$(command -v sleep)" "$build/tessivel/app/tessivel"
cp "$(command -v sleep)" "$WORK/build2/tessivel"
# A stand-in for a ctest that still runs a test.
cp "$(command -v bash)" "$WORK/runner/ctest"
sleep_program=$(realpath "$(command -v sleep)")

# Starts a command whose parent ends at once, as a test that left it behind ends, and prints its
# pid; the clean-up ends it if the check does not.
orphan() { "$@" </dev/null >/dev/null 2>&1 & echo $!; }
running() { [ -n "$(_start_time_of "$1" || true)" ]; }
# Until process $1 runs the program $2 (a forked shell runs bash until it has exec'd).
runs() {
  local i
  for i in $(seq 200); do [ "$(readlink "/proc/$1/exe")" = "$2" ] && return 0; sleep 0.05; done
  return 1
}

# WHAT IS RUNNING | THE CHECK'S STATUS (0 nothing left, 1 caught)
while IFS='|' read -r what verdict; do
  what=${what%"${what##*[! ]}"} verdict=${verdict// /}
  planted=() caught=""
  case $what in
    nothing) ;;
    "a program of the build")
      caught=$(orphan "$build/tessivel/app/tessivel" 300)
      runs "$caught" "$build/tessivel/app/tessivel"
      ;;
    "a program of the build, removed by a rebuild")
      cp "$build/tessivel/app/tessivel" "$build/gone"
      caught=$(orphan "$build/gone" 300)
      runs "$caught" "$build/gone"
      rm "$build/gone"
      ;;
    "a program of a folder whose name begins the same")
      planted=("$(orphan "$WORK/build2/tessivel" 300)")
      runs "${planted[0]}" "$WORK/build2/tessivel"
      ;;
    "a program that only names the build")
      planted=("$(orphan bash -c 'exec sleep 300' "$build/tessivel/app/tessivel")")
      runs "${planted[0]}" "$sleep_program"
      ;;
    "a program of a test that ctest still runs")
      planted=("$(orphan "$WORK/runner/ctest" -c "'$build/tessivel/app/tessivel' 300; :")")
      child=""
      for i in $(seq 200); do
        child=$(ps -o pid= --ppid "${planted[0]}" | tr -d ' ')
        [ -n "$child" ] && runs "$child" "$build/tessivel/app/tessivel" && break
        sleep 0.05
      done
      planted+=("$child")
      ;;
  esac
  for pid in $caught "${planted[@]}"; do remember_pid "$pid"; done
  status=0
  PROGRAMS_LEFT_GRACE=1 bash "$check" "$build" >"$WORK/out" 2>&1 || status=$?
  if [ "$status" != "$verdict" ]; then
    fail "$what: the check ended with $status, wanted $verdict: $(cat "$WORK/out")"
  elif [ -n "$caught" ] && ! grep -q "^ *$caught " "$WORK/out"; then
    fail "$what: the check did not name process $caught: $(cat "$WORK/out")"
  elif [ -n "$caught" ] && running "$caught"; then
    fail "$what: the check left process $caught running"
  else
    pass "$what: exit $status"
  fi
  for pid in "${planted[@]}"; do
    running "$pid" || fail "$what: the check ended process $pid, which is no leftover of the build"
  done
  # The planted ones go, the last first (a program before the ctest that runs it).
  for ((i = ${#planted[@]} - 1; i >= 0; i--)); do end_process "${planted[i]}"; done
  [ -n "$caught" ] && end_process "$caught"
done <<'CASES'
nothing                                            | 0
a program of the build                             | 1
a program of the build, removed by a rebuild       | 1
a program of a folder whose name begins the same   | 0
a program that only names the build                | 0
a program of a test that ctest still runs          | 0
CASES

finish
