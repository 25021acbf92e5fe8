#!/usr/bin/env bash
# The clean-up that begin_test sets up, seen from outside a test script: what it remembered is
# ended the last first, each process with SIGTERM and waited for, SIGKILL only for one that is
# still there after 10 s; at_end steps run in the same order, and one that fails fails a test
# that passed; $WORK goes; the test's status stays; the same happens when the test itself is
# ended by a signal; and a program still running in a terminal is ended before the terminal.
source "$(dirname "$0")/lib/harness.sh"
begin_test
log="$WORK/log"

# A test script that sources the harness, begins, and runs $1; its output goes to $WORK/out.
inner() {
  : >"$log"
  bash -c 'source "$1/lib/harness.sh"; source "$1/lib/terminal_session.sh"; begin_test; echo "$WORK" >"$2.work"; eval "$3"' \
    _ "$E2E_DIR" "$log" "$1" >"$WORK/out" 2>&1
}
# A process that notes each SIGTERM in the log as "TERM NAME" and then ends, or with "stays"
# goes on.
helper="$WORK/helper"
cat >"$helper" <<'HELPER'
#!/bin/bash
name=$1 log=$2 stays=${3:-}
trap 'echo "TERM $name" >>"$log"; [ -n "$stays" ] || exit 0' TERM
while :; do sleep 0.05; done
HELPER
chmod +x "$helper"
left_running() { pgrep -f "^/bin/bash $helper" || true; }

# --- the order, the status, the folder ------------------------------------------------------
for want in 0 1 77; do
  case $want in 0) end="finish" ;; 1) end="fail planted; finish" ;; 77) end="skip planted" ;; esac
  status=0
  inner "
    '$helper' first '$log' & remember_pid \$!
    at_end bash -c 'echo \"STEP between\" >>\"\$1\"' _ '$log'
    '$helper' second '$log' & remember_pid \$!
    sleep 0.3
    $end" || status=$?
  got=$(tr '\n' ',' <"$log")
  if [ "$status" != "$want" ]; then
    fail "ending with $want: the script ended with $status: $(cat "$WORK/out")"
  elif [ "$got" != "TERM second,STEP between,TERM first," ]; then
    fail "ending with $want: the clean-up went [$got], wanted the second, the step, the first"
  elif [ -e "$(cat "$log.work")" ]; then
    fail "ending with $want: \$WORK is still there"
  else
    pass "ending with $want: status kept, [$got], \$WORK removed"
  fi
done

# --- a failing clean-up step fails a passing test, and leaves a skip a skip -------------------
for end in finish "skip planted"; do
  status=0
  inner "at_end false; $end" || status=$?
  want=1
  [ "$end" = finish ] || want=77
  [ "$status" = "$want" ] && grep -q 'clean-up: \[false \] failed' "$WORK/out" &&
    pass "a failing step after [$end]: status $status, and said" ||
    fail "a failing step after [$end]: status $status, wanted $want: $(cat "$WORK/out")"
done

# --- a process that stays after SIGTERM gets SIGKILL after 10 s -----------------------------
started=$SECONDS
inner "'$helper' stubborn '$log' stays & remember_pid \$!; sleep 0.3"
took=$((SECONDS - started))
if [ -n "$(left_running)" ]; then
  fail "the stubborn process is still running"
elif ! grep -q 'TERM stubborn' "$log"; then
  fail "the stubborn process got no SIGTERM first"
elif ! grep -q 'did not end within 10 s of SIGTERM: SIGKILL' "$WORK/out" || [ "$took" -lt 10 ]; then
  fail "the stubborn process was not given its 10 s before SIGKILL (${took} s): $(cat "$WORK/out")"
else
  pass "a process that stays after SIGTERM: SIGKILL after ${took} s"
fi

# --- the test ended by a signal still ends what it started ------------------------------------
: >"$log"
bash -c 'source "$1/lib/harness.sh"; begin_test; echo "$WORK" >"$2.work"; "$3" started "$2" & remember_pid $!; echo ready >>"$2"; while :; do sleep 0.05; done' \
  _ "$E2E_DIR" "$log" "$helper" >"$WORK/out" 2>&1 &
script=$!
for i in $(seq 100); do grep -q ready "$log" && break; sleep 0.05; done
kill -TERM "$script"
status=0
wait "$script" || status=$?
if [ "$status" != 143 ] || ! grep -q 'TERM started' "$log" || [ -n "$(left_running)" ] || [ -e "$(cat "$log.work")" ]; then
  fail "a test ended by SIGTERM: status $status, log [$(tr '\n' ' ' <"$log")], $(cat "$WORK/out")"
else
  pass "a test ended by SIGTERM: status 143, its process ended, \$WORK removed"
fi

# --- a program left running in a terminal is ended before the terminal goes ----------------------
if command -v tmux >/dev/null; then
  inner "term_start 80 5 '$helper' in-terminal '$log'; sleep 0.5"
  if grep -q 'TERM in-terminal' "$log" && [ -z "$(left_running)" ]; then
    pass "a program still running in its terminal got SIGTERM and ended before the terminal"
  else
    fail "a program in a terminal: log [$(tr '\n' ' ' <"$log")], running [$(left_running)]: $(cat "$WORK/out")"
  fi
fi

finish
