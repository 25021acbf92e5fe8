#!/usr/bin/env bash
# No abort anywhere. Without a display (DISPLAY unset, naming no server, or holding an escape
# sequence) tessplay and tessconv say so in one harmless line and end with status 1, and tessconv
# still converts the file on its command line. Under an address-space limit (prlimit --as) over a
# range of sizes, every program either does its work or ends with status 1 and a message naming
# the want of memory: tessivel check, decode, decode -o, encode and play, tessconv without a
# display, and tessplay on a display, whose story is shown or told as one that cannot be opened.
# Needs TESSPLAY, TESSCONV and TESSIVEL. The limits are skipped under the address sanitizer,
# whose shadow memory no address-space limit leaves room for.
source "$(dirname "$0")/lib/reliability_lib.sh"
: "${TESSPLAY:?}" "${TESSCONV:?}" "${TESSIVEL:?}"
begin_test

# --- no display --------------------------------------------------------------------------------
free_display=99
while [ -e "/tmp/.X11-unix/X$free_display" ]; do free_display=$((free_display + 1)); done
printf 'A\r\n' >"$WORK/story.txt"
"$TESSIVEL" encode "$WORK/story.txt"
# name | DISPLAY ("-" for unset) | what the line must show of it
displays=(
  "unset|-|DISPLAY is not set"
  "no server|:$free_display|\":$free_display\" does not answer"
  "an escape sequence|$(printf '\e]2;owned\a\e[2J'):$free_display|\"^[]2;owned^G^[[2J:$free_display\""
  "an unknown host|nohost.invalid:3|\"nohost.invalid:3\" does not answer"
)
for row in "${displays[@]}"; do
  IFS='|' read -r what display shown <<<"$row"
  for run in "tessplay|$TESSPLAY" "tessplay with a story|$TESSPLAY $WORK/story.tvn" "tessconv|$TESSCONV"; do
    IFS='|' read -r name command <<<"$run"
    status=0
    if [ "$display" = - ]; then
      env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 $command >"$WORK/out" 2>"$WORK/err" || status=$?
    else
      env -u WAYLAND_DISPLAY DISPLAY="$display" timeout 30 $command >"$WORK/out" 2>"$WORK/err" ||
        status=$?
    fi
    said=$(cat -v "$WORK/err")
    if [ "$status" != 1 ]; then
      fail "$name, $what: exit $status, want 1: $said"
    elif [ "$(wc -l <"$WORK/err")" != 1 ] || [[ $said != "${name%% *}: no display"*"$shown"* ]]; then
      fail "$name, $what: not the one line naming the display: [$said]"
    elif LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/err"; then
      fail "$name, $what: a control character reached the terminal: [$said]"
    else
      pass "$name, $what: [$said]"
    fi
  done
  rm -f "$WORK/story.tvn"
  status=0
  env -u WAYLAND_DISPLAY DISPLAY="${display/#-/}" "$TESSCONV" "$WORK/story.txt" </dev/null \
    >"$WORK/out" 2>&1 || status=$?
  [ "$status" = 0 ] && [ "$(cat "$WORK/story.tvn")" = "65 13 10 " ] &&
    pass "tessconv FILE, $what: converted on the terminal" ||
    fail "tessconv FILE, $what: exit $status: $(cat -v "$WORK/out")"
done

# --- memory limits -------------------------------------------------------------------------------
if is_sanitized "$TESSIVEL"; then
  skip "the sanitizer's shadow memory leaves no room for an address-space limit"
fi

# A clean story of some 200 000 lines (9.6 MB of text, 24 MB of .tvn): checked clean, it ends
# with status 0 when it fits.
python3 - "$WORK/big.txt" <<'PY'
import sys
with open(sys.argv[1], "w", encoding="utf-8", newline="") as f:
    f.write("朝です。長い一日が始まる。 :: AON\r\n" * 200000 + "おしまい。 :: END\r\n")
PY
"$TESSIVEL" encode "$WORK/big.txt" || fail "the big story does not encode"
cp "$WORK/big.tvn" "$WORK/big-kept.tvn"

# Runs a command under an address-space limit of $2 MB: status 0 with what it should have done, or
# status 1 with a message matching $3 (a grep -E pattern), nothing else.
limited() {
  local what=$1 mb=$2 want=$3
  shift 3
  run_bounded 120 4000 "$WORK/said" prlimit --as=$((mb << 20)) "$@"
  local said
  said=$(head -c 300 "$WORK/said" | tr '\n' ' ')
  if [ -n "$BOUNDED_WHY" ]; then
    fail "$what at $mb MB: $(bounded_outcome): $said"
  elif [ "$BOUNDED_STATUS" = 0 ]; then
    pass "$what at $mb MB: done"
  elif [ "$BOUNDED_STATUS" = 1 ] && grep -qE "$want" "$WORK/said"; then
    pass "$what at $mb MB: [$said]"
  else
    fail "$what at $mb MB: exit $BOUNDED_STATUS: $said"
  fi
}

memory_words="Cannot allocate memory|out of memory"
for mb in 12 16 24 32 48 64 96 128 192 256; do
  limited "tessivel check of the text" "$mb" "$memory_words" "$TESSIVEL" check "$WORK/big.txt"
  limited "tessivel check of the .tvn" "$mb" "$memory_words" "$TESSIVEL" check "$WORK/big.tvn"
  limited "tessivel decode" "$mb" "$memory_words" "$TESSIVEL" decode "$WORK/big.tvn"
  limited "tessivel decode -o" "$mb" "$memory_words" "$TESSIVEL" decode -o "$WORK/told.txt" "$WORK/big.tvn"
  limited "tessivel encode" "$mb" "$memory_words" "$TESSIVEL" encode --force "$WORK/big.txt"
  cmp -s "$WORK/big.tvn" "$WORK/big-kept.tvn" || fail "tessivel encode at $mb MB: the .tvn changed"
  # tessconv maps Qt's libraries (ICU's data alone is 30 MB) before main() runs: below some 64 MB
  # the loader itself refuses to start it.
  [ "$mb" -ge 96 ] || continue
  mv "$WORK/big.tvn" "$WORK/big.tvn.aside"
  limited "tessconv without a display" "$mb" "メモリが足りません" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$TESSCONV" "$WORK/big.txt"
  if [ -e "$WORK/big.tvn" ] && ! cmp -s "$WORK/big.tvn" "$WORK/big-kept.tvn"; then
    fail "tessconv at $mb MB: a wrong .tvn was written"
  fi
  mv -f "$WORK/big.tvn.aside" "$WORK/big.tvn"
done

# tessivel play in a terminal: the story's first line, or the message and status 1.
for mb in 16 32 64 128 256; do
  term_start 120 10 prlimit --as=$((mb << 20)) "$TESSIVEL" play "$WORK/big.txt"
  for ((i = 0; i < 600; i++)); do
    screen=$(term_screen | tr -d '\n')
    [[ $screen == *"朝です。"* || $screen == *"exit status"* ]] && break
    sleep 0.05
  done
  if [[ $screen == *"朝です。"* ]]; then
    term_quit q && [ "$TERM_STATUS" = 0 ] && pass "tessivel play at $mb MB: reads, and q ends it" ||
      fail "tessivel play at $mb MB: exit $TERM_STATUS after q"
  elif [[ $screen == *"exit status 1"* ]] && grep -qE "$memory_words" <<<"$screen"; then
    pass "tessivel play at $mb MB: [$(grep -oE "tessivel.*($memory_words)" <<<"$screen")]"
  else
    fail "tessivel play at $mb MB: $screen"
  fi
  term_stop
done

# tessplay on a display with a story of 118 MB: below what the window needs it says so; above, the
# story is shown, or told as one that cannot be opened; never a crash.
source "$E2E_DIR/lib/xsession.sh"
start_x_session
python3 - "$WORK/huge.txt" <<'PY'
import sys
with open(sys.argv[1], "w", encoding="utf-8", newline="") as f:
    f.write("朝です。長い一日が始まる。 :: AON\r\n" * 1000000 + "おしまい。 :: END\r\n")
PY
"$TESSIVEL" encode "$WORK/huge.txt" || fail "the huge story does not encode"
rm -f "$WORK/huge.txt"
for mb in 128 240 256 280 320 400 640; do
  what="tessplay at $mb MB"
  prlimit --as=$((mb << 20)) "$TESSPLAY" "$WORK/huge.tvn" >"$WORK/player.log" 2>&1 &
  pid=$!
  remember_pid "$pid"
  outcome=""
  for ((i = 0; i < 600; i++)); do
    [ -z "$outcome" ] || break
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      if [ "$status" = 1 ] && grep -q "not enough memory to show the window" "$WORK/player.log"; then
        outcome="said so: $(grep -v QStandardPaths "$WORK/player.log")"
      else
        fail "$what: ended with $status: $(cat "$WORK/player.log")"
        outcome=failed
      fi
      break
    fi
    for win in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      title=$(title_of "$win")
      case $title in
        "朝です。長い一日が始まる。") outcome="the story is shown" ;;
        "エラー")
          xdotool windowactivate --sync "$win" 2>/dev/null
          text=$(text_of_box)
          [ "$text" = "ファイルが開けません" ] && outcome="ファイルが開けません" ||
            { fail "$what: the box says [$text]"; outcome=failed; }
          ;;
      esac
    done
    sleep 0.05
  done
  [ -n "$outcome" ] || { fail "$what: neither the story nor a message within 30 s"; outcome=failed; }
  if kill -0 "$pid" 2>/dev/null; then
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "$what: the player ended after [$outcome]: $(cat "$WORK/player.log")"
  fi
  [ "$outcome" = failed ] || pass "$what: $outcome"
  end_process "$pid"
done

finish
