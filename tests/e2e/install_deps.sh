#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, id, sudo and apt-get: it installs only
# what the groups named lack, gives apt-get DEBIAN_FRONTEND through env (past sudo's env_reset),
# waits for another run's package lock with one line saying so, and says the su command to run
# where sudo cannot make the user root.
source "$(dirname "$0")/lib/harness.sh"
begin_test
script=$(realpath "$E2E_DIR/../../scripts/install-deps")

# The stand-ins, in a folder that is the whole PATH beside links to the real tools the script
# uses: so "no sudo" is really none. Each records its arguments in $WORK/calls.
bin="$WORK/bin"
mkdir "$bin"
for tool in bash env grep sort realpath mktemp rm sleep cat seq; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
grep -qx "$package" "$FAKE/missing" || printf 'install ok installed'
STUB
cat >"$bin/id" <<'STUB'
#!/bin/bash
echo "$FAKE_UID"
STUB
cat >"$bin/sudo" <<'STUB'
#!/bin/bash
echo "sudo $*" >>"$FAKE/calls"
if [ "$FAKE_SUDO" = refuses ]; then
  echo "user is not in the sudoers file.  This incident will be reported." >&2
  exit 1
fi
[ "$1" = -v ] && exit 0
[ "$1" = -- ] && shift
exec "$@"
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"$FAKE/calls"
case " $* " in
  *" update "*)
    if [ "$FAKE_UPDATE" = fails ]; then echo "E: The repository is not signed." >&2; exit 100; fi
    tries=$(cat "$FAKE/update-tries" 2>/dev/null || echo 0)
    echo $((tries + 1)) >"$FAKE/update-tries"
    if [ "$tries" -lt "$FAKE_LOCKED_UPDATES" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi
    echo "Reading package lists..."
    ;;
  *" install "*)
    for i in $(seq "$FAKE_INSTALL_WAITS"); do
      echo "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)... ${i}s" >&2
    done
    if [ "$FAKE_INSTALL" = "times out" ]; then
      echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi
    echo "Setting up the packages"
    ;;
esac
STUB
chmod +x "$bin"/*

# CASE | UID | SUDO (works, refuses, none) | LOCKED UPDATES | INSTALL WAITS | ARGUMENTS | STATUS
while IFS='|' read -r what uid sudo locked waits arguments want; do
  what=${what%"${what##*[! ]}"}
  set -- $uid $sudo $locked $waits $want
  uid=$1 sudo=$2 locked=$3 waits=$4 want=$5
  read -r -a arguments <<<"$arguments"
  export FAKE="$WORK/$RANDOM" FAKE_UID=$uid FAKE_SUDO=$sudo FAKE_LOCKED_UPDATES=$locked
  export FAKE_INSTALL_WAITS=$waits FAKE_UPDATE=ok FAKE_INSTALL=ok
  [ "$what" = "an update that fails otherwise" ] && FAKE_UPDATE=fails
  [ "$what" = "the install's wait runs out" ] && FAKE_INSTALL="times out"
  mkdir "$FAKE"
  : >"$FAKE/calls"
  # Everything is there but a font (run) and tmux (test).
  printf '%s\n' fonts-noto-cjk tmux >"$FAKE/missing"
  [ "$what" = "nothing missing" ] && : >"$FAKE/missing"
  rm -f "$bin/sudo.off"
  [ "$sudo" = none ] && mv "$bin/sudo" "$bin/sudo.off"
  status=0
  PATH="$bin" TMPDIR="$FAKE" INSTALL_DEPS_LOCK_SECONDS=3 "$bin/bash" "$script" "${arguments[@]}" >"$FAKE/out" 2>&1 || status=$?
  [ "$sudo" = none ] && mv "$bin/sudo.off" "$bin/sudo"
  out=$(cat "$FAKE/out") calls=$(cat "$FAKE/calls")
  installs=$(grep '^apt-get.* install ' "$FAKE/calls")
  problems=()
  [ "$status" = "$want" ] || problems+=("exit $status, wanted $want")
  case $what in
    "nothing missing")
      [ -z "$calls" ] || problems+=("it called [$calls]") ;;
    "root, the run group" | "a user with sudo, the run group")
      [[ $installs == *" install -y --no-install-recommends fonts-noto-cjk" ]] ||
        problems+=("installs [$installs], wanted fonts-noto-cjk alone")
      [[ $installs == "apt-get DEBIAN_FRONTEND=noninteractive -q -o DPkg::Lock::Timeout=3 "* ]] ||
        problems+=("apt-get ran without DEBIAN_FRONTEND or the lock timeout: [$installs]") ;;&
    "a user with sudo, the run group")
      grep -qx 'sudo -- env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=3 install -y --no-install-recommends fonts-noto-cjk' "$FAKE/calls" ||
        problems+=("sudo was not given env DEBIAN_FRONTEND=...: [$calls]") ;;
    "root, two groups")
      [[ $installs == *" install -y --no-install-recommends fonts-noto-cjk tmux" ]] ||
        problems+=("installs [$installs], wanted the font and tmux") ;;
    "sudo refuses" | "no sudo")
      [ -z "$installs" ] || problems+=("it installed: $installs")
      [ "$(grep -c 'su -c' <<<"$out")" = 1 ] && grep -qF "su -c '$script run'" <<<"$out" ||
        problems+=("no one line with su -c '$script run': [$out]") ;;
    "the lists locked twice" | "the install waits for the lock")
      [ "$(grep -c 'waiting for it' <<<"$out")" = 1 ] || problems+=("not one line about waiting: [$out]")
      grep -q 'Could not get lock\|Waiting for cache lock' <<<"$out" && problems+=("apt's own lock lines are shown: [$out]")
      [ -n "$installs" ] || problems+=("nothing was installed after the wait") ;;&
    "the lists locked twice")
      [ "$(grep -c ' update' "$FAKE/calls")" = 3 ] || problems+=("updates: [$calls], wanted 3") ;;
    "the install's wait runs out")
      [ "$(grep -c 'waiting for it' <<<"$out")" = 1 ] || problems+=("not one line about waiting: [$out]")
      grep -q '^E: Could not get lock /var/lib/dpkg/lock-frontend' <<<"$out" ||
        problems+=("apt's error is not shown: [$out]") ;;
    "the lists locked past the wait")
      grep -q 'still held after 3 s' <<<"$out" || problems+=("it does not say it gave up: [$out]")
      [ -z "$installs" ] || problems+=("it installed: $installs") ;;
    "an update that fails otherwise")
      grep -q 'not signed' <<<"$out" || problems+=("the error is not shown: [$out]")
      [ -z "$installs" ] || problems+=("it installed: $installs") ;;
    "an unknown group")
      [ -z "$calls" ] || problems+=("it called [$calls]")
      grep -q 'groups: run build test' <<<"$out" || problems+=("no usage: [$out]") ;;
  esac
  if [ ${#problems[@]} -eq 0 ]; then pass "$what"; else fail "$what: $(IFS=';'; echo "${problems[*]}")"; fi
done <<'CASES'
nothing missing                  | 0    | works   | 0  | 0 | run       | 0
root, the run group              | 0    | works   | 0  | 0 | run       | 0
root, two groups                 | 0    | works   | 0  | 0 | run test  | 0
a user with sudo, the run group  | 1000 | works   | 0  | 0 | run       | 0
sudo refuses                     | 1000 | refuses | 0  | 0 | run       | 1
no sudo                          | 1000 | none    | 0  | 0 | run       | 1
the lists locked twice           | 0    | works   | 2  | 0 | run       | 0
the install waits for the lock   | 0    | works   | 0  | 3 | run       | 0
the lists locked past the wait   | 0    | works   | 99 | 0 | run       | 1
the install's wait runs out      | 0    | works   | 0  | 2 | run       | 100
an update that fails otherwise   | 0    | works   | 0  | 0 | run       | 1
an unknown group                 | 0    | works   | 0  | 0 | run games | 2
CASES

finish
