# Sourced by scripts/fresh-system and its test: the mounts a system in a folder needs to run
# programs (chroot), made so that every way out of the caller undoes them. Needs root and
# harness.sh's begin_test (the undoing is one of the harness's clean-up steps).
#
#   mount_system ROOT        # ROOT bound onto itself (so that it is a mount point, which
#                            # `unshare --propagation private` inside it needs), then proc, sys,
#                            # dev, dev/pts and dev/shm (a tmpfs of its own) in it
#   mount_x_socket ROOT      # the X server of DISPLAY's socket, at the same path in ROOT
#   mounts_under ROOT        # the mount points at or under ROOT, as this process sees them
#   remove_system ROOT       # ROOT's processes ended, its mounts undone, the folder removed
#                            # (kept when SYSTEM_MOUNTS_KEEP is set, for a look after a failure);
#                            # mount_system has it run at the clean-up, a signal included
#
# A process whose root is ROOT is one the caller started there, so it is ended with the system.

mount_system() {
  local root=$1
  _harness_begun
  at_end remove_system "$root"
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
}

mount_x_socket() {
  local root=$1 socket="/tmp/.X11-unix/X${DISPLAY#:}"
  mkdir -p "$root/tmp/.X11-unix"
  chmod 1777 "$root/tmp/.X11-unix"
  : >"$root$socket"
  mount --bind "$socket" "$root$socket"
}

# Mount points are field 5 of mountinfo, with blanks and the like written as octal escapes.
mounts_under() {
  local root
  root=$(realpath "$1")
  awk -v root="$root" '{
    path = $5
    while (match(path, /\\[0-7][0-7][0-7]/)) {
      code = substr(path, RSTART + 1, 3)
      path = substr(path, 1, RSTART - 1) sprintf("%c", (substr(code, 1, 1) * 64) + (substr(code, 2, 1) * 8) + substr(code, 3, 1)) substr(path, RSTART + 4)
    }
    if (path == root || index(path, root "/") == 1) print path
  }' /proc/self/mountinfo
}

# Processes whose root directory is ROOT (their /proc/PID/root link names it).
_processes_in() {
  local root=$1 link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && echo "$pid"
  done
  return 0
}

remove_system() {
  local root pids i
  [ -d "$1" ] || return 0
  root=$(realpath "$1")
  # SIGTERM first, then SIGKILL for what is still there after 10 s.
  pids=$(_processes_in "$root")
  [ -z "$pids" ] || kill -TERM $pids 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    pids=$(_processes_in "$root")
    [ -z "$pids" ] && break
    sleep 0.1
  done
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    [ -z "$(_processes_in "$root")" ] && break
    sleep 0.1
  done
  # What its programs mounted inside goes too, deepest first: umount -R does that order.
  if [ -n "$(mounts_under "$root")" ]; then
    umount -R "$root" 2>/dev/null || umount -R -l "$root" || true
  fi
  if [ -n "$(mounts_under "$root")" ]; then
    echo "system_mounts: still mounted, so $root is left in place:" $(mounts_under "$root") >&2
    return 1
  fi
  [ -n "${SYSTEM_MOUNTS_KEEP:-}" ] && return 0
  # Not across file systems: should a mount have come back, nothing outside the folder goes.
  rm -rf --one-file-system "$root"
}
