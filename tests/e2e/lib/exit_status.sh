# Sourced by the end-to-end tests of tessivel's commands (after begin_test, which makes $WORK).
#
#   status WANT WHAT COMMAND...  # runs the command with its output in $WORK/out and $WORK/err,
#                                # and passes when it ends with the exit status WANT
#   until_said PATTERN COMMAND...  # runs a program that may go on (a window) until a line of its
#                                  # standard error ($WORK/err) matches PATTERN or it ends by
#                                  # itself, and then ends it; COMMAND is the program or env

status() {
  local want=$1 what=$2
  shift 2
  "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  [ "$got" -eq "$want" ] && pass "$what: exit $got" || fail "$what: exit $got, wanted $want: $(head -c 300 "$WORK/err")"
}

until_said() {
  local pattern=$1
  shift
  "$@" </dev/null >"$WORK/out" 2>"$WORK/err" &
  local pid=$!
  remember_pid "$pid"
  # Polled, at most 20 s: a program that never says it fails on what is (not) in $WORK/err.
  for _ in $(seq 200); do
    grep -q -- "$pattern" "$WORK/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  end_process "$pid"
}
