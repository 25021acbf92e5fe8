#!/usr/bin/env bash
# tessivel encode writes the very bytes that tessconv writes for the same story texts, decode
# gives a text that encodes to the same .tvn again (in UTF-8 and in code page 932) and writes
# it to a file, a pipe or a terminal as each wants it, and encode keeps an existing .tvn unless
# --force.
# Usage: TESSIVEL=... TESSCONV=... tessivel_codec.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/nine_lines.sh"
begin_test
set -o pipefail
tessivel=${TESSIVEL:?the tessivel program to test}
tessconv=${TESSCONV:?the tessconv program to test}
unset DISPLAY WAYLAND_DISPLAY  # tessconv converts its command line without a window

work=$WORK

mkdir "$work/stories"
cd "$work/stories" || exit 1
cp "$(nine_lines_story)" nine.txt
printf '朝です。\r\n[森]　森の道 ｱｲｳ 〜 ～ ①\r\n' >japanese.txt                 # UTF-8
printf '\xef\xbb\xbf[bom]Marked.\r\nSecond line\r\n' >bom.txt             # UTF-8 with its mark
printf '\x92\xa9\x82\xc5\x82\xb7\x81\x42\r\n\xb1\xb2\xb3\r\n' >sjis.txt  # code page 932
printf 'no line end at the end' >unended.txt
printf 'lone CR\rends a line\r\n\r\nlone LF\nstays in it\r\n' >breaks.txt
printf 'caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80\r\n' >nocode.txt       # stand-ins and "?"
: >empty.txt

for story in *.txt; do
  name=${story%.txt}
  mkdir -p "$work/conv/$name" "$work/tool/$name"
  cp "$story" "$work/conv/$name/"
  cp "$story" "$work/tool/$name/"
  "$tessconv" "$work/conv/$name/$story" </dev/null >/dev/null 2>&1
  "$tessivel" encode "$work/tool/$name/$story" || fail "encode $story: exit $?"
  if cmp -s "$work/conv/$name/$name.tvn" "$work/tool/$name/$name.tvn"; then
    pass "encode $story: the same $(stat -c %s "$work/tool/$name/$name.tvn") bytes as tessconv"
  else
    fail "encode $story: differs from tessconv's .tvn"
  fi

  # Decoded and encoded again, the .tvn comes back byte for byte.
  for encoding in utf-8 cp932; do
    mkdir -p "$work/round/$encoding"
    back="$work/round/$encoding/$name.txt"
    "$tessivel" decode --encoding "$encoding" -o "$back" "$work/tool/$name/$name.tvn" 2>/dev/null ||
      fail "decode $name.tvn as $encoding: exit $?"
    rm -f "$work/round/$encoding/$name.tvn"
    "$tessivel" encode "$back" || fail "encode the decoded $name.txt: exit $?"
    if cmp -s "$work/round/$encoding/$name.tvn" "$work/tool/$name/$name.tvn"; then
      pass "decode $name.tvn as $encoding and encode it: the same .tvn"
    else
      fail "decode $name.tvn as $encoding and encode it: a different .tvn"
    fi
  done
done

# Standard output, when it is no terminal, gets the same bytes as -o.
"$tessivel" decode "$work/tool/japanese/japanese.tvn" >"$work/stdout.txt"
cmp -s "$work/stdout.txt" "$work/round/utf-8/japanese.txt" && pass "decode to standard output" ||
  fail "decode to standard output differs from -o"

# Every place decode writes to, in both encodings: the bytes (a file, a pipe) or the text made
# safe (a terminal, here a pty of script's whose line feeds come out as CR LF), and for code
# page 932 bytes that are also valid UTF-8 ("ﾂｰ" is C2 B0) the warning, wherever the text goes.
mkdir "$work/out"
printf '\xef\xbe\x82\xef\xbd\xb0\x1b\r\nB\r\n' >"$work/out/both.txt"  # "ﾂｰ", ESC; "B"
"$tessivel" encode "$work/out/both.txt" || fail "encode both.txt: exit $?"
both="$work/out/both.tvn" warning='warning: this code page 932 text is also valid UTF-8'
hex() { od -An -tx1 | tr -d ' \n'; }
decode_to() {
  case $1 in
    file) "$tessivel" decode -e "$2" -o "$work/out/text" "$both" 2>"$work/out/err" && hex <"$work/out/text" ;;
    pipe) "$tessivel" decode -e "$2" "$both" 2>"$work/out/err" | hex ;;
    terminal) script -qec "'$tessivel' decode -e $2 '$both' 2>'$work/out/err'" /dev/null </dev/null | hex ;;
  esac
}
# DESTINATION ENCODING BYTES WARNS
while read -r destination encoding want warns; do
  what="decode -e $encoding to a $destination"
  got=$(decode_to "$destination" "$encoding")
  [ "$got" = "$want" ] && pass "$what: the bytes" || fail "$what: $got, wanted $want"
  if grep -qF "$warning" "$work/out/err"; then warned=yes; else warned=no; fi
  [ "$warned" = "$warns" ] && pass "$what: warned: $warns" ||
    fail "$what: warned: $warned, wanted $warns: $(cat "$work/out/err")"
done <<'CASES'
file     utf-8 efbe82efbdb01b0d0a420d0a   no
pipe     utf-8 efbe82efbdb01b0d0a420d0a   no
terminal utf-8 efbe82efbdb05e5b0d0a420d0a no
file     cp932 c2b01b0d0a420d0a           yes
pipe     cp932 c2b01b0d0a420d0a           yes
terminal cp932 efbe82efbdb05e5b0d0a420d0a yes
CASES

# A story of many megabytes is decoded a piece at a time as it is read: to a pipe, to a file
# behind standard output and with -o it gives one text, which encodes to the same .tvn again.
mkdir "$work/large"
cat "$work/stories/japanese.txt" "$work/stories/nine.txt" >"$work/large/large.txt"
for _ in $(seq 13); do cat "$work/large/large.txt" "$work/large/large.txt" >"$work/large/twice.txt" &&
  mv "$work/large/twice.txt" "$work/large/large.txt"; done
"$tessivel" encode "$work/large/large.txt" && mv "$work/large/large.tvn" "$work/large/first.tvn" ||
  fail "encode the large story: exit $?"
large="$work/large/first.tvn"
"$tessivel" decode "$large" | cat >"$work/large/piped.txt"
"$tessivel" decode "$large" >"$work/large/stdout.txt"
"$tessivel" decode -o "$work/large/large.txt" "$large"
"$tessivel" encode --force "$work/large/large.txt"
cmp -s "$work/large/piped.txt" "$work/large/large.txt" && cmp -s "$work/large/stdout.txt" "$work/large/large.txt" &&
  cmp -s "$work/large/large.tvn" "$large" &&
  pass "decode of a $(( $(stat -c %s "$large") / 1000000 )) MB .tvn to a pipe, a file and -o: one text, the same .tvn again" ||
  fail "decode of the large .tvn: the pipe, the file and -o differ, or the .tvn does not come back"
# In code page 932 as well, and in as little memory: the text is never held whole.
"$tessivel" decode -e cp932 "$large" | cat >"$work/large/piped932.txt"
peak=$(/usr/bin/time -f %M "$tessivel" decode -e cp932 -o "$work/large/large.txt" "$large" 2>&1 >/dev/null)
"$tessivel" encode --force "$work/large/large.txt"
utf8_peak=$(/usr/bin/time -f %M "$tessivel" decode -o "$work/large/utf8.txt" "$large" 2>&1 >/dev/null)
cmp -s "$work/large/piped932.txt" "$work/large/large.txt" && cmp -s "$work/large/large.tvn" "$large" &&
  [ "$peak" -le $((utf8_peak + 2048)) ] &&
  pass "decode -e cp932 of the large .tvn to a pipe and -o: one text, the same .tvn again, peak $peak kB" ||
  fail "decode -e cp932 of the large .tvn: the pipe and -o differ, the .tvn does not come back, or its peak $peak kB is above UTF-8's $utf8_peak kB"
# A line too long in the middle of a large story is named by its number, and the .tvn that was
# there stays whole: the story is encoded as it is read, but nothing is written before the whole
# story is known to fit.
lines=$(grep -c $'\r' "$work/large/large.txt")
{ cat "$work/large/large.txt"; head -c 32766 /dev/zero | tr '\0' x; printf '\r\n'; cat "$work/large/large.txt"; } \
  >"$work/large/long.txt"
printf 'old' >"$work/large/long.tvn"
"$tessivel" encode --force "$work/large/long.txt" 2>"$work/err"
status=$?
[ $status -eq 1 ] && grep -q ":$((lines + 1)): line too long" "$work/err" && [ "$(cat "$work/large/long.tvn")" = old ] &&
  [ -z "$(find "$work/large" -name '.*tmp*')" ] &&
  pass "encode names line $((lines + 1)) of a large story as too long and keeps the old .tvn" ||
  fail "a long line in a large story: exit $status, $(head -c 200 "$work/err"), .tvn $(head -c 20 "$work/large/long.tvn")"

# A write that fails midway is a failure, with its cause.
if [ -w /dev/full ]; then
  "$tessivel" decode "$large" >/dev/full 2>"$work/err"
  status=$?
  [ $status -eq 1 ] && grep -q 'standard output: cannot write' "$work/err" &&
    pass "decode to a full device: exit 1 and the cause" || fail "decode to /dev/full: exit $status, $(cat "$work/err")"
fi

# An existing .tvn stays unless --force; with it, the .tvn is replaced.
tvn="$work/tool/nine/nine.tvn"
printf 'old' >"$tvn"
"$tessivel" encode "$work/tool/nine/nine.txt" 2>"$work/err"
status=$?
[ $status -eq 1 ] && [ "$(cat "$tvn")" = old ] && grep -q -- '--force' "$work/err" &&
  pass "encode keeps an existing .tvn and says how to replace it" ||
  fail "encode over an existing .tvn: exit $status, contents $(head -c 20 "$tvn")"
"$tessivel" encode --force "$work/tool/nine/nine.txt" && cmp -s "$tvn" "$work/conv/nine/nine.tvn" &&
  pass "encode --force replaces it" || fail "encode --force did not replace the .tvn"

# Wrong usage is 2; a name that is no story text is 1 and writes nothing.
"$tessivel" encode 2>/dev/null; [ $? -eq 2 ] && pass "encode without a file: exit 2" || fail "encode without a file"
"$tessivel" decode --encoding=latin1 "$tvn" 2>/dev/null; [ $? -eq 2 ] && pass "an unknown encoding: exit 2" ||
  fail "an unknown encoding"
printf 'x\r\n' >"$work/story.md"
"$tessivel" encode "$work/story.md" 2>/dev/null; [ $? -eq 1 ] && [ ! -e "$work/story.tvn" ] &&
  pass "encode story.md: refused" || fail "encode story.md"

finish
