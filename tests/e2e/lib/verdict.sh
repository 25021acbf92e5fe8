# Sourced by the end-to-end tests (through harness.sh, whose begin_test clears the count): each
# check says how it went, and the test ends with one verdict.
#
#   fail "what"   # counts a failure and goes on
#   pass "what"   # says what held
#   skip "why"    # ends the test as skipped (ctest SKIP_RETURN_CODE 77)
#   finish        # exits 1 when anything failed

fail() { echo "FAIL: $*" >&2; failures=$((${failures:-0} + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; exit 77; }
finish() {
  [ "${failures:-0}" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
  echo "all passed"
}
