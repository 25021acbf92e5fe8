# Sourced by the end-to-end tests of tessivel's commands (after begin_test, which makes $WORK).
#
#   status WANT WHAT COMMAND...  # runs the command with its output in $WORK/out and $WORK/err,
#                                # and passes when it ends with the exit status WANT

status() {
  local want=$1 what=$2
  shift 2
  "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  [ "$got" -eq "$want" ] && pass "$what: exit $got" || fail "$what: exit $got, wanted $want: $(head -c 300 "$WORK/err")"
}
