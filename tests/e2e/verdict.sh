# Sourced by the end-to-end tests: each check says how it went, and the test ends with one verdict.
#
#   fail "what"   # counts a failure and goes on
#   pass "what"   # says what held
#   skip "why"    # ends the test as skipped (ctest SKIP_RETURN_CODE 77)
#   finish        # exits 1 when anything failed

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; exit 77; }
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
  echo "all passed"
}
