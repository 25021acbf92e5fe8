#!/usr/bin/env bash
# Files that are not stories, named on the command lines of tessconv (with no display) and of
# tessivel: a folder, a FIFO and /dev/zero fail at once with a message that names the file, and
# never block or fill the memory; a binary file, every byte value and a line of millions of
# characters give a story, an empty result or the message - never a crash.
# Needs TESSCONV and TESSIVEL: the programs to run.
source "$(dirname "$0")/lib/reliability_lib.sh"
: "${TESSCONV:?}" "${TESSIVEL:?}"
begin_test
unset DISPLAY WAYLAND_DISPLAY

work=$WORK
# Apart, so that no .tvn stands beside a story text and asks to be replaced.
make_not_stories "$work/txt" .txt
make_not_stories "$work/tvn" .tvn
out="$work/output"

# A bounded run that must end by itself, without a signal, with the status wanted ("any" for 0 or 1).
expect_run() {
  local what=$1 want=$2
  shift 2
  run_bounded 10 400 "$out" "$@"
  if [ -n "$BOUNDED_WHY" ]; then
    fail "$what: $(bounded_outcome)"
    return 1
  fi
  if [ "$want" = any ] && [ "$BOUNDED_STATUS" -le 1 ]; then return 0; fi
  if [ "$BOUNDED_STATUS" != "$want" ]; then
    fail "$what: $(bounded_outcome), wanted exit $want; it said: $(head -c 300 "$out")"
    return 1
  fi
}

only_tokens() { ! LC_ALL=C grep -q '[^0-9 -]' "$1"; }

# --- tessconv: not ordinary files, refused at once with the reading message and the name --------
for name in folder fifo zero; do
  story="$work/txt/$name.txt"
  if expect_run "tessconv $name.txt" 1 "$TESSCONV" "$story"; then
    if grep -q 'ファイルを読み込めません' "$out" && grep -qF "$story" "$out"; then
      pass "tessconv $name.txt: refused, $(bounded_outcome)"
    else
      fail "tessconv $name.txt: the message does not say that $story cannot be read: $(cat "$out")"
    fi
  fi
  [ -e "$work/txt/$name.tvn" ] && fail "tessconv $name.txt wrote $name.tvn"
done

# --- tessconv: odd contents give a .tvn of tokens, or the message ----------------------------
mkdir "$work/contents"
for name in binary bytes long; do
  cp "$work/txt/$name.txt" "$work/contents/"
  story="$work/contents/$name.txt" script="$work/contents/$name.tvn"
  expect_run "tessconv $name.txt" any "$TESSCONV" "$story" || continue
  if [ "$BOUNDED_STATUS" -eq 0 ]; then
    if [ -s "$script" ] && only_tokens "$script"; then
      pass "tessconv $name.txt: a .tvn of $(stat -c %s "$script") bytes of tokens, peak ${BOUNDED_PEAK_MB} MB"
    else
      fail "tessconv $name.txt: exit 0 but no .tvn of tokens"
    fi
  elif grep -q 'tessconv: ' "$out" && [ ! -e "$script" ]; then
    pass "tessconv $name.txt: the message ($(tr '\n' ' ' <"$out" | head -c 120)), no .tvn"
  else
    fail "tessconv $name.txt: exit 1 without a message, or with a .tvn left: $(cat "$out")"
  fi
done
# Every byte value is some story text, and its one line fits; the long line never does.
[ -s "$work/contents/bytes.tvn" ] || fail "tessconv bytes.txt: every byte value should convert"
[ -e "$work/contents/long.tvn" ] && fail "tessconv long.txt: a line of 3 000 000 characters was converted"
grep -q '1 行目が長すぎます' "$out" || fail "tessconv long.txt: the message does not name line 1: $(cat "$out")"

# --- tessivel: the same files for every command that reads one --------------------------------
# Each is refused before anything else is looked at, the terminal included, with the file and
# the cause in words: a FIFO and a device are no errno, so no "Unknown error".
for name in folder fifo zero; do
  case $name in folder) cause="cannot read: Is a directory" ;; *) cause="cannot read: not an ordinary file" ;; esac
  for command in "decode" "check" "encode" "play"; do
    case $command in encode) file="$work/txt/$name.txt" ;; *) file="$work/tvn/$name.tvn" ;; esac
    if expect_run "tessivel $command $(basename "$file")" 1 "$TESSIVEL" $command "$file"; then
      if ! grep -qF "$file" "$out"; then
        fail "tessivel $command $(basename "$file"): the message does not name the file: $(cat "$out")"
      elif ! grep -qF "$cause" "$out"; then
        fail "tessivel $command $(basename "$file"): the message does not say '$cause': $(cat "$out")"
      else
        pass "tessivel $command $(basename "$file"): refused, $(bounded_outcome)"
      fi
    fi
  done
done

# decode refuses what holds more than a .tvn's tokens, and decodes the million tokens of long.tvn.
for name in binary bytes; do
  file="$work/tvn/$name.tvn"
  expect_run "tessivel decode $name.tvn" 1 "$TESSIVEL" decode -o "$work/decoded" "$file" &&
    if grep -qF "$file: not a .tvn: " "$out" && [ ! -e "$work/decoded" ]; then
      pass "tessivel decode $name.tvn: refused as no .tvn, peak ${BOUNDED_PEAK_MB} MB"
    else
      fail "tessivel decode $name.tvn: not told as no .tvn, or an output left: $(cat "$out")"
    fi
done
expect_run "tessivel decode long.tvn" 0 "$TESSIVEL" decode -o "$work/decoded" "$work/tvn/long.tvn" &&
  pass "tessivel decode long.tvn: $(stat -c %s "$work/decoded") bytes of text, peak ${BOUNDED_PEAK_MB} MB"
for name in binary bytes long; do
  file="$work/tvn/$name.tvn"
  expect_run "tessivel check $name.tvn" any "$TESSIVEL" check "$file" &&
    pass "tessivel check $name.tvn: $(bounded_outcome)"
  expect_run "tessivel check $name.txt" any "$TESSIVEL" check "$work/txt/$name.txt" &&
    pass "tessivel check $name.txt: $(bounded_outcome)"
done
# A million "65 " tokens are a million A's; decoding must give exactly those.
"$TESSIVEL" decode -o "$work/decoded" "$work/tvn/long.tvn" >/dev/null 2>&1
[ "$(tr -d 'A' <"$work/decoded" | wc -c)" -eq 0 ] && [ "$(wc -c <"$work/decoded")" -eq 1000000 ] ||
  fail "tessivel decode long.tvn: not the million A's it holds"

finish
