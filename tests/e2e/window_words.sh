#!/usr/bin/env bash
# The words on the buttons of both programs' boxes are the programs' own: each box of the table
# is brought up in the real program and read back by its copy key, first with Qt's translations
# where the machine has them, then with an empty folder mounted over Qt's translations folder
# ($QT_TRANSLATIONS), as on a machine without qt6-translations-l10n. Each box is answered with
# the key its words give it. Which translation each program read is seen in its memory map:
# Qt maps the .qm it loads.
# Needs TESSCONV, TESSPLAY and TVN_ENCODE. Runs as root in a mount namespace of its own, so the
# mount vanishes with it; where that cannot be had the test is skipped, saying why.
source "$(dirname "$0")/lib/converter_lib.sh"
source "$(dirname "$0")/lib/player_lib.sh"
: "${TESSCONV:?}" "${TESSPLAY:?}" "${TVN_ENCODE:?}" "${QT_TRANSLATIONS:?}"

in_own_mount_namespace "$0" "$@"
begin_test
start_x_session
printf 'A' >"$WORK/story.txt"
printf '65 13 10 ' >"$WORK/story.tvn"  # so that converting story.txt asks first

# Each box: the program, its argument (- for none), the keys that bring the box up (- for
# none), the box's title and text (a pattern), its buttons as its copy lists them, the key that
# answers it and, for tessconv, the exit status that answer ends with (- for tessplay, which
# goes on).
boxes=(
  "tessconv|$WORK/story.txt|-|tessconv|上書きしますか|はい(Y)   いいえ(N)|alt+y|0"
  "tessconv|$WORK/story.txt|-|tessconv|上書きしますか|はい(Y)   いいえ(N)|alt+n|1"
  "tessconv|$WORK/story.tvn|-|tessconv|このファイルはテキストファイルではありません。|OK|Return|1"
  "tessplay|$WORK/missing.tvn|-|エラー|ファイルが開けません|OK|Return|-"
  "tessplay|-|alt+h v|tessplay|Tessivel Ver.2.01*|OK|Return|-"
)

# The Qt translations process $1 has mapped, one file name a line.
translations_of() {
  awk -v dir="$QT_TRANSLATIONS/" 'index($NF, dir) == 1 { print $NF }' "/proc/$1/maps" | sort -u
}

# Brings up every box of the table, reads it and answers it. $1 says which translations are
# there ("installed" or "out of reach"), $2 is the translation each program must have read
# (empty for none).
check_boxes() {
  local where=$1 want_read=$2 row program argument keys title text buttons answer status
  local pid label shown offered read n=0
  for row in "${boxes[@]}"; do
    IFS='|' read -r program argument keys title text buttons answer status <<<"$row"
    n=$((n + 1))
    label=$program
    [ "$argument" = - ] || label+=" ${argument##*/}"
    [ "$keys" = - ] || label+=", keys $keys"
    label+=", translations $where"
    local args=()
    [ "$argument" = - ] || args=("$argument")
    if [ "$program" = tessconv ]; then
      start_converter "${args[@]}"
      pid=$CONV_PID
    else
      start_player "${args[@]}"
      pid=$PLAYER_PID
    fi
    if [ "$keys" != - ]; then
      for key in $keys; do press "$key"; done
    fi
    window_titled "$pid" "$title" >/dev/null || { fail "no box titled $title ($label)"; end_process "$pid"; continue; }
    shown=$(text_of_box)
    [[ "$shown" == $text ]] || fail "box text [$shown], want like [$text] ($label)"
    offered=$(buttons_of_box)
    [ "$offered" = "$buttons" ] || fail "the box offers [$offered], want [$buttons] ($label)"
    read=$(translations_of "$pid")
    [ "$read" = "$want_read" ] || fail "read Qt's translations [$read], want [$want_read] ($label)"
    shot "window-words-${where// /-}-$n"
    press "$answer"
    window_gone "$pid" "$title" || fail "$answer did not answer the box ($label)"
    if [ "$status" = - ]; then
      end_process "$pid"
    else
      wait_exit "$pid"
      [ "$EXIT_STATUS" = "$status" ] || fail "$answer ended with [$EXIT_STATUS], want $status ($label)"
    fi
  done
}

japanese="$QT_TRANSLATIONS/qtbase_ja.qm"
if [ -e "$japanese" ]; then
  check_boxes installed "$japanese"
else
  echo "note: $japanese is not there: the first pass runs without Qt's translation too"
  check_boxes installed ""
fi

# Qt's translations out of reach, for this test's processes alone; the mount is undone after
# the programs have ended (what at_end is given last is done first).
mount -t tmpfs -o size=64k,mode=755 tmpfs "$QT_TRANSLATIONS" || skip "cannot mount over $QT_TRANSLATIONS"
at_end umount "$QT_TRANSLATIONS"
[ -z "$(ls -A "$QT_TRANSLATIONS")" ] || fail "$QT_TRANSLATIONS is not empty under the mount"
check_boxes "out of reach" ""

finish
