# Sourced by every end-to-end test, on its own or through the other libraries here: the test's
# one set-up and its one clean-up. Like every library in this folder, sourcing it only defines
# functions; nothing happens until the test calls begin_test. The functions hold under set -e.
#
#   begin_test            # set -u, LC_ALL=C.UTF-8, a fresh folder in $WORK (the home and the XDG
#                         # folders in it), no failures yet,
#                         # and the clean-up when the script exits (SIGTERM, SIGINT, SIGHUP too)
#   remember_pid PID      # PID is ended at the clean-up: SIGTERM, waited for, SIGKILL after 10 s
#   at_end COMMAND [ARG...]   # runs at the clean-up; what was remembered last is done first
#   end_process PID       # ends PID now the same way, and forgets it
#   in_own_mount_namespace "$0" "$@"   # before begin_test: the script again, in mounts of its own
#   $E2E_DIR              # the end-to-end tests' folder (this one's parent), absolute
#
# remember_pid, at_end and end_process belong in the test's own shell, not in $(...): a subshell's
# clean-up list ends with it. The clean-up then removes $WORK. A clean-up step that fails turns a
# passing test into a failing one.

source "$(dirname "${BASH_SOURCE[0]}")/verdict.sh"

begin_test() {
  set -u
  export LC_ALL=C.UTF-8
  E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  failures=0
  _harness_steps=() _harness_ready=yes
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/tessivel-e2e.XXXXXX")
  # A home of the test's own: what the programs, Qt and the window managers keep there (places,
  # settings, caches, a runtime folder) stays in the test's folder, apart from other tests running
  # beside it and from the user's own.
  export HOME=$WORK/.home XDG_RUNTIME_DIR=$WORK/.runtime
  export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
  export XDG_STATE_HOME=$HOME/.local/state
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  trap _harness_end EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

_harness_begun() {
  [ -n "${_harness_ready:-}" ] && return 0
  echo "${FUNCNAME[1]}: the test has not called begin_test" >&2
  exit 1
}

# The start time of process $1 in clock ticks since boot (field 22 of /proc/PID/stat), or nothing
# once it has ended: a process is known by its pid and this together, so that a pid the system
# has given to another process since is never signalled. A zombie counts as ended.
_start_time_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }  # the name in parentheses may hold blanks
  set -- $stat
  [ "$1" != Z ] || return 1
  echo "${20}"
}

# True while process $1 that started at $2 runs.
_still_running() { [ -n "$2" ] && [ "$(_start_time_of "$1")" = "$2" ]; }

remember_pid() {
  _harness_begun
  _harness_steps+=("pid $1 $(_start_time_of "$1" || true)")
}

at_end() {
  _harness_begun
  _harness_steps+=("run $(printf '%q ' "$@")")
}

_forget_pid() {
  local kept=() step
  for step in "${_harness_steps[@]}"; do
    [[ $step == "pid $1 "* ]] || kept+=("$step")
  done
  _harness_steps=("${kept[@]}")
}

# Up to 10 s until the process $1, started at $2, has ended; false when it is still running.
_ended_within_10s() {
  local i
  for ((i = 0; i < 200; i++)); do
    _still_running "$1" "$2" || return 0
    sleep 0.05
  done
  return 1
}

# SIGTERM, up to 10 s for the process to end, then SIGKILL; a child of this shell is waited for.
_end_started() {
  local pid=$1 started=$2
  if _still_running "$pid" "$started"; then
    kill -TERM "$pid" 2>/dev/null || true
    if ! _ended_within_10s "$pid" "$started"; then
      echo "clean-up: process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)) did not end within 10 s of SIGTERM: SIGKILL" >&2
      kill -KILL "$pid" 2>/dev/null || true
      _ended_within_10s "$pid" "$started" || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}

end_process() {
  local pid=$1 step started
  _harness_begun
  started=$(_start_time_of "$pid" || true)
  for step in "${_harness_steps[@]}"; do
    [[ $step == "pid $pid "* ]] && started=${step#"pid $pid "}
  done
  _forget_pid "$pid"
  _end_started "$pid" "$started"
}

_harness_end() {
  local status=$? step i
  set +e
  trap - EXIT HUP INT TERM
  for ((i = ${#_harness_steps[@]} - 1; i >= 0; i--)); do
    step=${_harness_steps[i]}
    case $step in
      pid\ *)
        set -- $step
        _end_started "$2" "${3:-}"
        ;;
      run\ *)
        if ! eval "${step#run }"; then
          echo "clean-up: [${step#run }] failed" >&2
          [ "$status" -eq 0 ] && status=1
        fi
        ;;
    esac
  done
  _harness_steps=()
  if [ -n "${WORK:-}" ] && [ -d "$WORK" ]; then
    chmod -R u+rwx "$WORK" 2>/dev/null
    rm -rf "$WORK"
  fi
  exit "$status"
}

# Runs the test script ($1, with the arguments after it) again as root in a mount namespace of
# its own, so that every mount it makes is out of sight of the machine and vanishes with it; the
# run inside goes on past this call. Where no such namespace can be had (not root, no unshare
# rights) the test is skipped with unshare's own words.
in_own_mount_namespace() {
  [ -n "${E2E_IN_MOUNT_NAMESPACE:-}" ] && return 0
  local cause
  cause=$(unshare --mount --propagation private true 2>&1) ||
    skip "no mount namespace of its own: $cause"
  exec unshare --mount --propagation private env E2E_IN_MOUNT_NAMESPACE=1 bash "$@"
}
