#!/usr/bin/env bash
# The strip on one desktop of tests/e2e/desktops.txt (the row DESKTOP_ROW names): its size, what
# its title bar shows after every key of the nine-line story (the title, the window manager's
# visible name, and the title bar's pixels, which change with the title and only then), an empty
# line, Space and the decoy, restoring, a widened strip that keeps its width, and Alt+F X.
source "$(dirname "$0")/lib/player_lib.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
begin_test
: "${DESKTOP_ROW:?DESKTOP_ROW must name a row of desktops.txt}"

read -r _ desktop outer client hides env < <(awk -v row="$DESKTOP_ROW" '$1 == row' \
  "$(dirname "$0")/desktops.txt")
[ -n "${desktop:-}" ] || { echo "no row $DESKTOP_ROW in desktops.txt" >&2; exit 1; }
command -v "$(desktop_program "$desktop")" >/dev/null ||
  skip "$desktop is not installed (scripts/install-deps desktops installs it)"
wayland=""
case $desktop in weston-wayland | sway | kwin-wayland) wayland=1 ;; esac

start_x_session "$desktop" || { fail "no $desktop session"; finish; }
player_env=()
case $env in
  -) ;;
  Xft.dpi=*) echo "Xft.dpi: ${env#Xft.dpi=}" | xrdb -merge ;;
  *) player_env=("$env") ;;
esac
# Qt's Wayland platform says what it asks of the compositor, the title among it.
[ -n "$wayland" ] && player_env+=(WAYLAND_DEBUG=client)
# In the sanitizer build, Qt's Wayland platform leaves behind what libwayland-client,
# libxkbcommon's compose state and a graphics driver unloaded at the end (no module left to
# name) hold: not the player's, whose own leaks the other rows find on the same code.
[ -n "$wayland" ] && [ -n "${ASAN_OPTIONS:-}" ] && player_env+=(ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0")

"$TVN_ENCODE" "$(nine_lines_story)" "$WORK/story.tvn" || fail "cannot encode the nine-line story"
env "${player_env[@]}" "$TESSPLAY" --decoy "メモ" "$WORK/story.tvn" >"$WORK/player.log" 2>&1 &
PLAYER_PID=$!
remember_pid "$PLAYER_PID"

# What the title bar is asked to show: on X the _NET_WM_NAME; on Wayland the last title the
# player handed the compositor.
strip_title() {
  if [ -n "$wayland" ]; then
    grep -a 'xdg_toplevel@[0-9]*\.set_title(' "$WORK/player.log" | tail -n1 |
      sed 's/.*set_title("\(.*\)")$/\1/'
  else
    title_of "$PLAYER_WIN"
  fi
}

# Waits (~10 s) for the title, and on X for the window manager's visible name to agree: it may
# set none, but never a placeholder of its own ("Unnamed Window").
wait_strip_title() {
  local want=$1 i got="" visible=""
  for i in $(seq 100); do
    got=$(strip_title)
    if [ "$got" = "$want" ]; then
      [ -n "$wayland" ] && return 0
      visible=$(python3 "$E2E_DIR/../support/xwindows.py" visible-name "$PLAYER_WIN")
      [ -z "$visible" ] || [ "$visible" = "$want" ] && return 0
    fi
    sleep 0.1
  done
  printf 'title: want [%s], got [%s], visible name [%s]\n' "$want" "$got" "$visible" >&2
  return 1
}

# sway's own account of the strip's window: the outer box's X Y WIDTH HEIGHT, the client's height
# and the title bar's box (X Y WIDTH HEIGHT), on one line.
sway_view() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)
for view in views(json.load(sys.stdin)):
    if view.get("pid") == int(sys.argv[1]):
        r, w, d = view["rect"], view["window_rect"], view["deco_rect"]
        # the title bar is right above the outer box
        print(r["x"], r["y"], r["width"], r["height"], w["height"],
              r["x"], r["y"] - d["height"], r["width"], d["height"])
        break' "$PLAYER_PID"
}

# The title bar's pixels, into $1: on X the frame above the client, by _NET_FRAME_EXTENTS; under
# sway the title bar it states; under Weston and kwin_wayland, whose frames the test cannot
# measure, the whole screen (below Weston's panel).
shot_title_bar() {
  if [ "$desktop" = sway ]; then
    local x y w h
    read -r _ _ _ _ _ x y w h < <(sway_view)
    grim -g "$x,$y ${w}x$h" "$1"
  elif [ "$desktop" = kwin-wayland ]; then
    DISPLAY=$SHOT_DISPLAY import -window root "$1"
  elif [[ $desktop == weston-* ]]; then
    DISPLAY=$SHOT_DISPLAY import -window root -crop 1280x768+0+32 +repage "$1"
  else
    local x y w top
    read -r x y w < <(xwininfo -id "$PLAYER_WIN" |
      awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /^ *Width/ {w = $2}
           END {print x, y, w}')
    IFS=, read -r left right top _ < <(frame_extents)
    DISPLAY=$SHOT_DISPLAY import -window root \
      -crop "$((w + left + right))x$((top > 0 ? top : 1))+$((x - left))+$((y - top))" +repage "$1"
  fi
}
pixels_differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }

frame_extents() {
  local extents
  extents=$(xprop -id "$PLAYER_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  echo "${extents:-0,0,0,0}"
}
client_size() { xwininfo -id "$PLAYER_WIN" | awk '/^ *Width/ {w = $2} /^ *Height/ {h = $2} END {print w, h}'; }
# On Wayland the window's geometry as the player last gave it, frame included: WIDTH HEIGHT.
wayland_geometry() {
  grep -a 'set_window_geometry(' "$WORK/player.log" | tail -n1 |
    sed 's/.*set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), \([0-9]*\)).*/\1 \2/'
}

# The box of whatever is drawn on kwin_wayland's desktop (the strip alone): WIDTH HEIGHT X Y.
kwin_wayland_box() {
  DISPLAY=$SHOT_DISPLAY import -window root -crop 1024x768+0+0 +repage png:- |
    convert png:- -trim -format '%w %h %X %Y' info: | tr -d +
}

# The strip's outer width in screen pixels, frame included, and its client's height.
strip_size() {
  if [ "$desktop" = sway ]; then
    # the frame is sway's own: the player is told nothing of it
    local w h
    read -r _ _ w _ h _ < <(sway_view)
    echo "$w $h"
  elif [ "$desktop" = kwin-wayland ]; then
    # kwin's frame, as the screen shows it: all there is on its black desktop
    local h
    read -r _ h < <(wayland_geometry)
    echo "$(kwin_wayland_box | cut -d' ' -f1) $h"
  elif [ -n "$wayland" ]; then
    wayland_geometry
  else
    local w h left right
    read -r w h < <(client_size)
    IFS=, read -r left right _ _ < <(frame_extents)
    echo "$((w + left + right)) $h"
  fi
}

if [ -n "$wayland" ]; then
  for i in $(seq 300); do [ "$(strip_title)" = "Morning." ] && break; sleep 0.1; done
else
  # Up to ~30 s: a loaded machine's compositor may map the window late.
  for i in 1 2 3; do PLAYER_WIN=$(main_window_of_pid "$PLAYER_PID" 2>/dev/null) && break; done
  [ -n "$PLAYER_WIN" ] || { fail "no window"; finish; }
fi
for i in 1 2 3; do wait_strip_title "Morning." 2>/dev/null && break; done
wait_strip_title "Morning." || { fail "the story's first line"; finish; }

# The strip's size, once the window manager has framed it (~30 s).
for i in $(seq 300); do
  read -r width height < <(strip_size)
  [ "${width:-0}" -eq "$outer" ] && break
  sleep 0.1
done
[ "${width:-0}" -eq "$outer" ] || fail "outer width $width, not $outer"
if [ "$client" != - ] && [ "${height:-0}" -ne "$client" ]; then fail "client height $height, not $client"; fi
if [ "$desktop" = sway ]; then
  read -r _ _ w h _ < <(sway_view)
  echo "strip: outer $w x $h, client height $height (sway's frame)"
elif [ "$desktop" = kwin-wayland ]; then
  echo "strip: outer $(kwin_wayland_box | cut -d' ' -f1,2 | tr ' ' x), client height $height (kwin's frame)"
elif [ -n "$wayland" ]; then
  echo "strip: outer $width x $height pixels (Qt's own frame)"
else
  IFS=, read -r _ _ top bottom < <(frame_extents)
  echo "strip: outer $width x $((height + top + bottom)), client height $height, frame extents $(frame_extents)"
fi

# Until the strip has the keyboard (a compositor may hand it over late).
if [ -z "$wayland" ]; then
  for i in $(seq 300); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$PLAYER_WIN" ] && break
    sleep 0.1
  done
fi

# Until the screen has settled (a window manager may fade or slide the window in).
shot_title_bar "$WORK/before.png"
for i in $(seq 30); do
  sleep 0.3
  shot_title_bar "$WORK/after.png"
  pixels_differ "$WORK/before.png" "$WORK/after.png" || break
  mv "$WORK/after.png" "$WORK/before.png"
done
# The strip in its surroundings, for a person to look at (DESKTOP_SHOTS: a folder to keep it in).
if [ -n "${DESKTOP_SHOTS:-}" ]; then
  if [ "$desktop" = sway ]; then
    read -r x y w h _ < <(sway_view)
    grim -g "$((x - 40)),$((y - 40)) $((w + 80))x$((h + 80))" "$DESKTOP_SHOTS/$DESKTOP_ROW.png"
  elif [ -n "$wayland" ] || [[ $desktop == weston-* ]]; then
    cp "$WORK/before.png" "$DESKTOP_SHOTS/$DESKTOP_ROW.png"
  else
    read -r x y < <(client_origin "$PLAYER_WIN")
    read -r w h < <(client_size)
    IFS=, read -r left right top bottom < <(frame_extents)
    DISPLAY=$SHOT_DISPLAY import -window root -crop "$((w + left + right + 80))x$((h + top + bottom + 80))+$((x - left - 40))+$((y - top - 40))" +repage "$DESKTOP_SHOTS/$DESKTOP_ROW.png"
  fi
fi

# The client shows nothing, in one colour: the window's, where a window manager holds it higher
# than the strip asks (kwin), never the menu bar.
if [ -z "$wayland" ]; then
  read -r x y < <(client_origin "$PLAYER_WIN")
  read -r w h < <(client_size)
  DISPLAY=$SHOT_DISPLAY import -window root -crop "${w}x${h}+${x}+${y}" +repage "$WORK/client.png"
  colours=$(identify -format '%k' "$WORK/client.png")
  [ "$colours" = 1 ] || fail "the client area shows $colours colours, not one"
fi

# Presses $1 and expects the title $2. The title bar's pixels must change when the title does
# and stay when it does not. A key that changed nothing in 10 s is taken for one the compositor
# dropped, and pressed once more.
step() {
  local key=$1 want=$2 previous
  previous=$(strip_title)
  shot_title_bar "$WORK/before.png"
  press "$key"
  if ! wait_strip_title "$want"; then
    if [ "$(strip_title)" = "$previous" ] && [ "$previous" != "$want" ]; then
      echo "no change after $key: pressing it again" >&2
      press "$key"
      wait_strip_title "$want" || { fail "title after $key"; finish; }
    else
      fail "title after $key"
      finish
    fi
  fi
  if [ "$want" != "$previous" ]; then
    for i in $(seq 50); do
      shot_title_bar "$WORK/after.png"
      pixels_differ "$WORK/before.png" "$WORK/after.png" && return 0
      sleep 0.1
    done
    fail "the title bar's pixels did not change from [$previous] to [$want]"
  else
    sleep 1  # time for a wrong redraw to show
    shot_title_bar "$WORK/after.png"
    pixels_differ "$WORK/before.png" "$WORK/after.png" &&
      fail "the title bar's pixels changed after $key, the title staying [$want]"
  fi
  return 0
}

# The story along walk $1 of nine_lines_walk.txt (rows $2 to $3, all by default), the first line
# showing already.
walk() {
  local rows row key line note
  mapfile -t rows < <(nine_lines_walk "$1" | sed -n "${2:-1},${3:-\$}p")
  for row in "${rows[@]}"; do
    IFS='|' read -r key line note <<<"$row"
    [ "$key" = open ] && continue
    step "$key" "${line:- }"  # an empty line is one space in the title
  done
}
walk out
# Space hides the window where the desktop can; the decoy shows while it is hidden and only then.
iconic() { [ "$(wm_state_of "$PLAYER_WIN")" = Iconic ]; }
press space
if [ "$hides" = yes ]; then
  if [ -z "$wayland" ]; then
    for i in $(seq 100); do iconic && break; sleep 0.1; done
    iconic || fail "Space left the window [$(wm_state_of "$PLAYER_WIN")]"
  fi
  wait_strip_title "メモ" || fail "no decoy while hidden"
  # Restored as a reader restores it: Weston's window switcher; under kwin_wayland, whose
  # switcher is a global shortcut (none here), what its task manager asks, through kwin's
  # scripting; on X a taskbar's request.
  if [ "$desktop" = weston-wayland ]; then
    press super+Tab
  elif [ "$desktop" = kwin-wayland ]; then
    echo "workspace.clientList().forEach(function (window) {
      if (window.pid == $PLAYER_PID) { window.minimized = false; workspace.activeClient = window; }
    });" >"$WORK/restore.js"
    dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
      org.kde.kwin.Scripting.loadScript string:"$WORK/restore.js" string:tessivel-restore >/dev/null &&
      dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
        org.kde.kwin.Scripting.start >/dev/null || fail "kwin's scripting did not take the script"
  else
    xdotool windowactivate "$PLAYER_WIN" 2>/dev/null
    for i in $(seq 100); do iconic || break; sleep 0.1; done
  fi
  wait_strip_title "The road is wet." || fail "the story's line after restoring"
else
  # The window stays in view, and so does the story: the decoy never shows.
  sleep 1
  [ -z "$wayland" ] && iconic && fail "the window is iconic"
  wait_strip_title "The road is wet." || fail "the decoy shows on a window still in view"
  if [ -n "$wayland" ] && grep -a -q 'set_title("メモ")' "$WORK/player.log"; then
    fail "the decoy showed on a window still in view"
  fi
fi

# Stopped: the menu opens the story again, and it reads on.
press alt+f
press o
if [ -n "$wayland" ]; then
  # The dialog is a window of Qt's own there; its path field has the focus.
  sleep 2
  type_text "$WORK/story.tvn"
  press Return
else
  type_into_dialog "$WORK/story.tvn"
fi
wait_strip_title "Morning." || { fail "opening again"; finish; }
walk stay 1 3

# A reader widens the strip by its edge: the width holds while reading, the height stays. What
# is measured: on X the client; under sway and kwin_wayland, whose frames the player is told
# nothing of, the outer width and the client's height (strip_size). Not under Weston with Qt's
# frame.
widening_size() { if [ -z "$wayland" ]; then client_size; else strip_size; fi; }
# Drags with the first button from $1 $2 150 pixels to the right, as a reader's hand would, and
# holds the button until the strip is $3 wide (up to 5 s): a loaded window manager takes the
# pointer's last moves late, and a button let go before them leaves the strip narrower.
drag_right() {
  local w2 h2 i
  DISPLAY=$KEY_DISPLAY xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.2
  for step in 30 60 90 120 150; do
    DISPLAY=$KEY_DISPLAY xdotool mousemove "$(($1 + step))" "$2" sleep 0.1
  done
  for i in $(seq 50); do
    read -r w2 h2 < <(widening_size)
    [ "${w2:-0}" -eq "$3" ] && break
    DISPLAY=$KEY_DISPLAY xdotool mousemove "$(($1 + 149))" "$2" mousemove "$(($1 + 150))" "$2" sleep 0.1
  done
  DISPLAY=$KEY_DISPLAY xdotool mouseup 1 mousemove $POINTER_REST
}
if [ "$desktop" != weston-wayland ]; then
  if [ -z "$wayland" ]; then
    hints=$(xprop -id "$PLAYER_WIN" WM_NORMAL_HINTS)
    min_height=$(sed -n 's/.*minimum size: [0-9]* by //p' <<<"$hints")
    max_height=$(sed -n 's/.*maximum size: [0-9]* by //p' <<<"$hints")
    [ -n "$max_height" ] && [ "$min_height" = "$max_height" ] ||
      fail "the size hints leave the height free [$hints]"
  fi
  read -r w h < <(widening_size)
  wide=$((w + 150))
  case $desktop in
    weston-xwayland)
      # Weston's frames are not where the test can tell: the width is asked for instead.
      xdotool windowsize "$PLAYER_WIN" "$wide" "$h"
      ;;
    sway)
      # sway's own resize, which its keyboard's resize mode gives a reader (headless: no pointer)
      swaymsg "[pid=$PLAYER_PID] resize set width $wide px" >/dev/null
      ;;
    kwin-wayland)
      # Breeze has no sides there: kwin resizes by a border just outside the frame.
      read -r bw bh bx by < <(kwin_wayland_box)
      drag_right "$((bx + bw + 2))" "$((by + bh / 2))" "$wide"
      ;;
    *)
      # The frame's right edge, or just outside it where the frame has no side (mutter, kwin: a
      # border the pointer resizes by, which the window manager does not count as frame), at the
      # height of the title bar; dragged 150 pixels to the right.
      read -r x y < <(client_origin "$PLAYER_WIN")
      IFS=, read -r _ right top _ < <(frame_extents)
      drag_right "$((right > 0 ? x + w + right - 1 : x + w + 2))" "$((y - top / 2))" "$wide"
      ;;
  esac
  for i in $(seq 100); do read -r w2 h2 < <(widening_size); [ "$w2" -eq "$wide" ] && break; sleep 0.1; done
  [ "$w2" -eq "$wide" ] || fail "widening by the edge: the strip is $w2 wide, not $wide"
  [ "$h2" -eq "$h" ] || fail "widening by the edge: the client's height became $h2, not $h"
  echo "widened: $w x $h to $w2 x $h2"
fi
walk stay 4
if [ "$desktop" != weston-wayland ]; then
  read -r w2 h2 < <(widening_size)
  [ "$w2" -eq "$wide" ] || fail "reading on: the widened strip is $w2 wide, not $wide"
  [ "$h2" -eq "$h" ] || fail "reading on: the client's height became $h2, not $h"
fi

# Alt+F then X ends the player. A player still running 15 s later is taken for one whose keys a
# starved compositor dropped (either of them): Escape closes a menu left open, and the reader
# presses Alt+F X again, up to three times in all.
for try in 1 2 3; do
  press alt+f
  press x
  wait_exit "$PLAYER_PID" 300
  [ "$EXIT_STATUS" = running ] || break
  echo "Alt+F X: the player still runs after try $try: Escape, and again" >&2
  press Escape
done
[ "$EXIT_STATUS" = 0 ] || fail "Alt+F X: the player $EXIT_STATUS: $(grep -a -v '^\[' "$WORK/player.log" | grep -a -m5 -E 'Sanitizer|SUMMARY|#[0-9]+ ')"

finish
