#!/usr/bin/env bash
# The mounts of a system in a folder (lib/system_mounts.sh, with which scripts/fresh-system makes
# its new machine) are undone on every way out of the shell that made them: its end, a failure,
# SIGTERM, SIGINT and SIGHUP, each with a program still running in the system; the program is
# ended and the folder goes too. The test runs in a mount namespace of its own, so that even a
# fault here leaves nothing mounted on the machine.
set -euo pipefail
lib="$(dirname "$0")/lib"
source "$lib/harness.sh"
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

in_own_mount_namespace "$0"
begin_test
source "$lib/system_mounts.sh"

# The shell that makes the mounts: a root holding only what `sleep` needs (/usr bound read-only,
# the merged /usr links), the system's mounts, `sleep` started in it and left running, then the
# way out. It says "ready" once all of that stands.
cat >"$WORK/maker.sh" <<'EOF'
set -euo pipefail
way=$1 root=$2
source "$LIB/harness.sh"
source "$LIB/system_mounts.sh"
begin_test
mount_system "$root"
mount --bind /usr "$root/usr"
mount -o remount,bind,ro "$root/usr"
chroot "$root" /usr/bin/sleep 300 &
echo ready >"$root.ready"
case $way in
  end) exit 0 ;;
  failure) false ;;
  *) wait ;;
esac
EOF

# way out, the status the maker ends with
cases=(
  "end 0"
  "failure 1"
  "TERM 143"
  "INT 130"
  "HUP 129"
)
for case in "${cases[@]}"; do
  set -- $case
  way=$1 status=$2
  root="$WORK/$way system"  # a blank in the path, as mountinfo writes it escaped
  mkdir -p "$root"/{proc,sys,dev,usr}
  for link in bin lib lib64 sbin; do ln -s "usr/$link" "$root/$link"; done
  # A shell started with & ignores SIGINT: the maker gets it back, as one in the foreground has it.
  LIB=$lib env --default-signal=INT bash "$WORK/maker.sh" "$way" "$root" >"$WORK/$way.log" 2>&1 &
  maker=$!
  remember_pid "$maker"
  for ((i = 0; i < 200; i++)); do [ -e "$root.ready" ] && break; sleep 0.05; done
  check "$way: the system stood up" test -e "$root.ready"
  check "$way: proc, sys, dev, dev/pts, dev/shm and the root mounted" \
    test "$(mounts_under "$root" | wc -l)" -ge 7
  case $way in
    end | failure) ;;
    *) kill "-$way" "$maker" ;;
  esac
  got=0
  wait "$maker" || got=$?
  _forget_pid "$maker"
  check "$way: the maker ends with $status (got $got)" test "$got" -eq "$status"
  check "$way: nothing is left mounted under the folder" test -z "$(mounts_under "$root")"
  check "$way: the folder is removed" test ! -e "$root"
  check "$way: the program in the system is ended" \
    test -z "$(for l in /proc/[0-9]*/root; do [ "$(readlink "$l" 2>/dev/null)" = "$root" ] && echo "$l"; done)"
  if [ "$failures" -gt 0 ]; then
    cat "$WORK/$way.log" >&2
    mounts_under "$root" | xargs -r -d '\n' umount -l 2>/dev/null || true
  fi
done
finish
