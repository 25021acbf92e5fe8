# Sourced by the end-to-end tests: a private X server with openbox, and ways to see and drive
# windows the way a person would. Every function fails loudly after a bounded wait.
#
#   source tests/e2e/lib/xsession.sh  # also sources harness.sh; the test calls begin_test first
#   start_x_session [DESKTOP]       # Xvfb on a free display, openbox (or DESKTOP) on it, DISPLAY
#                                   # exported
#   stop_x_session                  # ends them before the test's end
#   win=$(window_of_pid "$pid")     # the program's top-level window, by _NET_WM_PID
#   title_of "$win"                 # its _NET_WM_NAME exactly as the X server holds it
#   client_origin "$win"            # the top-left corner of its client area on the screen: X Y
#   wait_title "$win" "text"        # until the title is exactly that
#   press Down                      # one key, through the normal input path (no --window)
#   box=$(window_titled "$pid" エラー)   # a visible window of the program with that title
#   window_gone "$pid" エラー       # until it has none
#   text_of_box                     # the text of the focused message box, by its copy key
#   wait_exit "$pid"                # sets EXIT_STATUS when the program has ended

source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# The program each desktop's window manager is, so that a test can skip a desktop that is not
# installed. The desktops: openbox (LXDE), xfwm4 (Xfce), mutter (GNOME, as an X11 window
# manager), kwin (KDE's kwin_x11), weston-xwayland and weston-wayland (Weston, its X clients
# through Xwayland, or Qt's Wayland platform), kwin-wayland (KDE Plasma's compositor) and sway,
# both with Qt's Wayland platform.
desktop_program() {
  case $1 in
    openbox | xfwm4 | mutter | sway) echo "$1" ;;
    kwin) echo kwin_x11 ;;
    kwin-wayland) echo kwin_wayland ;;
    weston-xwayland) echo Xwayland ;;
    weston-wayland) echo weston ;;
    *) return 1 ;;
  esac
}

# Until the X server on DISPLAY has a window manager that manages windows (~30 s: kwin takes its
# time when loaded). Its _NET_SUPPORTING_WM_CHECK comes first; a window mapped after it is not
# always managed: openbox, slowed at its start by fontconfig bringing a stale cache up to date
# (as on a system just installed), never maps a window whose map request came meanwhile. So a
# probe window (xmessage, which needs no fontconfig) is mapped again until the window manager
# has given it a WM_STATE.
_wait_window_manager() {
  local i probe win=""
  for i in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  [ "$i" -lt 300 ] || { echo "$1 did not start" >&2; return 1; }
  for i in $(seq 30); do
    xmessage -name tessivel-wm-probe "probe" >/dev/null 2>&1 &
    probe=$!
    for _ in $(seq 10); do
      for win in $(xdotool search --classname tessivel-wm-probe 2>/dev/null); do
        xprop -id "$win" WM_STATE 2>/dev/null | grep -q '^WM_STATE(WM_STATE)' && break 3
      done
      sleep 0.1
    done
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    probe=""
  done
  [ -n "$probe" ] || { echo "$1 manages no window after 30 s" >&2; return 1; }
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  return 0
}

# A session bus of the test's own, which xfwm4's settings, mutter and kwin want.
_start_session_bus() {
  local address="$WORK/.bus" i
  dbus-daemon --session --nofork --print-address=3 3>"$address" >/dev/null 2>&1 &
  remember_pid $!
  for i in $(seq 100); do [ -s "$address" ] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Weston in a window of the Xvfb on DISPLAY (its nested X11 backend), so that keys typed there
# reach it as a reader's would and its pixels can be taken; $1 is xwayland when it is to run an
# Xwayland server for X clients, whose display it then exports as DISPLAY. Exports
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR (a folder in $WORK).
_start_weston() {
  local runtime="$WORK/.runtime" i display=""
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-tessivel
  local args=(--backend=x11-backend.so --width=1280 --height=800 --socket="$WAYLAND_DISPLAY"
    --idle-time=0 --log="$runtime/weston.log")
  [ "$1" = xwayland ] && args+=(--xwayland)
  weston "${args[@]}" >/dev/null 2>&1 &
  WM_PID=$!
  remember_pid "$WM_PID"
  for i in $(seq 300); do [ -S "$runtime/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
  [ -S "$runtime/$WAYLAND_DISPLAY" ] || { echo "weston did not start" >&2; return 1; }
  [ "$1" = xwayland ] || return 0
  for i in $(seq 300); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/weston.log")
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "weston started no Xwayland" >&2; return 1; }
  export DISPLAY=$display
}

# Until a Wayland compositor's socket $1 is there (~30 s); $2 names the compositor.
_wait_wayland_socket() {
  local i
  for i in $(seq 300); do [ -S "$1" ] && return 0; sleep 0.1; done
  echo "$2 did not start" >&2
  return 1
}

# A virtual keyboard that stays in the compositor's seat for the whole test (wtype sleeping): each
# wtype that press runs brings a keyboard of its own, and without one staying the seat would have
# none between two keys, its clients' keyboard gone with it.
_hold_a_keyboard() {
  wtype -s 2000000000 >/dev/null 2>&1 &
  remember_pid $!
  KEYS_BY=wtype
}

# sway, headless (no screen: pixels by grim, keys by wtype), with a config of its own: title bars
# as on its usual desktop, no X server. sway refuses to run as root, so it runs as nobody, in a
# folder of the test's own that nobody owns ($WORK lets it pass); the programs under test stay
# root's, and reach its socket by its path. Exports WAYLAND_DISPLAY and SWAYSOCK.
_start_sway() {
  local home="$WORK/.sway" group cause
  group=$(id -g nobody 2>/dev/null) &&
    cause=$(setpriv --reuid=nobody --regid="$group" --clear-groups -- true 2>&1) ||
    skip "sway refuses root, and this test cannot run it as nobody: ${cause:-no user nobody}"
  chmod 711 "$WORK"
  mkdir -p "$home"
  printf '%s\n' 'default_border normal' 'xwayland disable' >"$home/config"
  chown -R nobody:"$group" "$home"
  chmod 700 "$home"
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setpriv --reuid=nobody --regid="$group" --clear-groups -- \
    sway --config "$home/config" >"$home/sway.log" 2>&1 &
  WM_PID=$!
  remember_pid "$WM_PID"
  local i
  for i in $(seq 300); do
    WAYLAND_DISPLAY=$(find "$home" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
    SWAYSOCK=$(find "$home" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
    [ -n "$WAYLAND_DISPLAY" ] && [ -n "$SWAYSOCK" ] && break
    sleep 0.1
  done
  _wait_wayland_socket "$WAYLAND_DISPLAY" sway || return 1
  export WAYLAND_DISPLAY SWAYSOCK
  _hold_a_keyboard
}

# kwin_wayland in a window of the Xvfb on DISPLAY (its nested X11 backend), as _start_weston runs
# Weston: keys typed there reach it, and the root window's pixels are its screen. Exports
# WAYLAND_DISPLAY (its socket in XDG_RUNTIME_DIR).
_start_kwin_wayland() {
  local folder="$WORK/.kwin"
  mkdir -p "$folder"
  # The package's program carries the file capability cap_sys_resource, which a container may not
  # grant: it then does not start at all ("Operation not permitted"). A copy, without the
  # extended attribute, runs as any program does.
  cp "$(command -v kwin_wayland)" "$folder/kwin_wayland"
  export WAYLAND_DISPLAY=wayland-tessivel
  # QPainter compositing: its OpenGL path needs EGL images, which Xvfb has not. No screen
  # locker, global shortcuts or activities: the test's session has none of their services.
  KWIN_COMPOSE=Q "$folder/kwin_wayland" --x11-display "$DISPLAY" --width 1024 --height 768 \
    --socket "$WAYLAND_DISPLAY" --no-lockscreen --no-global-shortcuts --no-kactivities \
    >"$folder/kwin.log" 2>&1 &
  WM_PID=$!
  remember_pid "$WM_PID"
  _wait_wayland_socket "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" kwin_wayland || return 1
  # Keys typed on the X server go to the window under the pointer (Xvfb has no window manager
  # to give kwin's the focus): the pointer rests in kwin's screen, in a corner away from windows.
  POINTER_REST="1000 750"
}

# Xvfb on a free display (with the further Xvfb options given) and the window manager of DESKTOP
# on it (openbox unless another is named, see desktop_program), each ended with the test. DISPLAY
# is exported where the program under test and the X tools connect; KEY_DISPLAY is where keys
# are typed and SHOT_DISPLAY where the screen's pixels are taken, which for Weston is the Xvfb
# it runs in.
start_x_session() {
  _harness_begun
  local desktop=${1:-openbox}
  [ $# -gt 0 ] && shift
  if [ "$desktop" = sway ]; then
    _start_sway
    return
  fi
  local fdfile="$WORK/.displayfd" i
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset "$@" 3>"$fdfile" >/dev/null 2>&1 &
  X_SERVER_PID=$!
  remember_pid "$X_SERVER_PID"
  for i in $(seq 200); do [ -s "$fdfile" ] && break; sleep 0.05; done
  [ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  KEY_DISPLAY=$DISPLAY
  SHOT_DISPLAY=$DISPLAY
  case $desktop in
    xfwm4 | mutter | kwin | kwin-wayland) _start_session_bus ;;
  esac
  POINTER_REST="1270 790"
  case $desktop in
    openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
    xfwm4) xfwm4 >/dev/null 2>&1 & ;;
    mutter) mutter --x11 >/dev/null 2>&1 & ;;
    kwin) kwin_x11 >/dev/null 2>&1 & ;;
    weston-xwayland) _start_weston xwayland || return 1 ;;
    weston-wayland) _start_weston wayland || return 1 ;;
    kwin-wayland) _start_kwin_wayland || return 1 ;;
    *) echo "no desktop $desktop" >&2; return 1 ;;
  esac
  case $desktop in
    weston-* | kwin-wayland) ;;
    *)
      WM_PID=$!
      remember_pid "$WM_PID"
      ;;
  esac
  case $desktop in
    weston-wayland | kwin-wayland) ;;
    *) _wait_window_manager "$desktop" || return 1 ;;
  esac
  # keep the pointer out of the way of menus
  DISPLAY=$KEY_DISPLAY xdotool mousemove $POINTER_REST
}

# Ends the window manager and the X server before the test's end (programs still on the display
# are the test's to end first).
stop_x_session() {
  [ -n "${WM_PID:-}" ] && end_process "$WM_PID"
  [ -n "${X_SERVER_PID:-}" ] && end_process "$X_SERVER_PID"
  WM_PID="" X_SERVER_PID=""
  unset DISPLAY KEY_DISPLAY SHOT_DISPLAY
}

# The first mapped top-level window whose _NET_WM_PID is $1, within ~30 s: a program's first start
# on a new system, beside eight tests starting their desktops, has taken over 10 s.
window_of_pid() {
  local pid=$1 i win
  for i in $(seq 600); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
    [ -n "$win" ] && { echo "$win"; return 0; }
    sleep 0.05
  done
  echo "no window for pid $pid" >&2
  return 1
}

# The top-left corner of window $1's client area on the screen, as "X Y".
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}

# _NET_WM_NAME of a window, byte for byte as the X server stores it (UTF-8), without a newline.
title_of() { python3 "$E2E_DIR/../support/xwindows.py" title "$1"; }

# Waits (~5 s) until the title of window $1 is exactly $2; prints both on failure.
wait_title() {
  local win=$1 want=$2 i got=""
  for i in $(seq 100); do
    got=$(title_of "$win") && [ "$got" = "$want" ] && return 0
    sleep 0.05
  done
  printf 'title of %s: want [%s], got [%s]\n' "$win" "$want" "$got" >&2
  return 1
}

# The first visible window of process $1 whose title is exactly $2, looking $3 (default 100)
# times 0.05 s apart.
window_titled() {
  local pid=$1 want=$2 tries=${3:-100} i win
  for i in $(seq "$tries"); do
    for win in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$(title_of "$win")" = "$want" ] && { echo "$win"; return 0; }
    done
    sleep 0.05
  done
  echo "no window titled [$want]" >&2
  return 1
}

# Waits (~5 s) until process $1 shows no visible window titled $2.
window_gone() {
  local pid=$1 want=$2 i win found
  for i in $(seq 100); do
    found=""
    for win in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$(title_of "$win")" = "$want" ] && found=1
    done
    [ -z "$found" ] && return 0
    sleep 0.05
  done
  return 1
}

# Sends keys as a person types them, to whatever window has the focus: xdotool's names of keys
# and modifiers (super+Tab, alt+f, Down); on a compositor without an X server (KEYS_BY=wtype),
# through wtype.
press() {
  if [ "${KEYS_BY:-}" = wtype ]; then
    local key modifier args
    for key in "$@"; do
      args=()
      while [[ $key == *+?* ]]; do
        modifier=${key%%+*}
        key=${key#*+}
        [ "$modifier" = super ] && modifier=logo
        args=(-M "$modifier" "${args[@]}" -m "$modifier")
      done
      # the key between the presses and the releases of its modifiers
      args=("${args[@]:0:${#args[@]}/2}" -k "$key" "${args[@]:${#args[@]}/2}")
      wtype "${args[@]}"
      sleep 0.06
    done
  else
    DISPLAY=${KEY_DISPLAY:-$DISPLAY} xdotool key --delay 60 "$@"
  fi
  sleep 0.15
}

# Types text $1 as a person would, to whatever window has the focus.
type_text() {
  if [ "${KEYS_BY:-}" = wtype ]; then
    wtype -d 80 "$1"
  else
    DISPLAY=${KEY_DISPLAY:-$DISPLAY} xdotool type --delay 80 "$1"
  fi
}

# Section $1 of the focused message box: Qt's boxes copy themselves on Ctrl+C as rules of dashes
# around their title (1), text (2) and buttons (3). Carriage returns are taken out.
box_section() {
  # xclip stays behind to own the emptied clipboard: keep it off this function's output.
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  press ctrl+c
  xclip -selection clipboard -o 2>/dev/null | tr -d '\r' | awk -v n="$1" '/^-+$/ { rule++; next } rule == n'
}
text_of_box() { box_section 2; }

# Waits for background process $1 to end, looking $2 (default 200) times 0.05 s apart, and sets
# EXIT_STATUS to its exit status, or to "running" when it has not ended. (Not in a subshell: only
# this shell can wait for its child.)
wait_exit() {
  local pid=$1 tries=${2:-200} i
  for i in $(seq "$tries"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then EXIT_STATUS=running; return 0; fi
  EXIT_STATUS=0
  wait "$pid" || EXIT_STATUS=$?
}

# WM_STATE of a window: 1 normal, 3 iconic.
wm_state_of() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }

# The images of a window's _NET_WM_ICON as the X server holds them, each as WIDTHxHEIGHT:COLOURS
# (distinct ARGB values, transparency counted as a colour), separated by blanks.
icon_colours() {
  xprop -notype -id "$1" 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' |
    awk 'NF { v[++n] = $1 }
      END {
        for (i = 1; i + 1 <= n; i += 2 + w * h) {
          w = v[i]; h = v[i + 1]; split("", seen); c = 0
          for (j = i + 2; j < i + 2 + w * h; j++) if (!(v[j] in seen)) { seen[v[j]] = 1; c++ }
          printf "%s%dx%d:%d", (i > 1 ? " " : ""), w, h, c
        }
        print ""
      }'
}

# Fails unless every image of the window's icon has at most 16 colours, as both programs' window
# icons are drawn: $2 names the window in the message.
expect_icon_in_16_colours() {
  local images image
  images=$(icon_colours "$1")
  [ -n "$images" ] || { fail "$2: no icon"; return; }
  for image in $images; do
    [ "${image#*:}" -le 16 ] || fail "$2: the ${image%:*} icon has ${image#*:} colours, more than 16"
  done
  echo "$2 icon colours: $images"
}
