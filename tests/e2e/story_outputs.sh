#!/usr/bin/env bash
# Where the programs write, one table of outputs through every writer: tessconv (in a terminal,
# without a display, answering Yes), `tessivel encode --force` and `tessivel decode -o`. An
# ordinary file is replaced whole; a device and a FIFO are written straight through and stay what
# they are; the story itself behind a link or a hard link, a file without a write bit, and
# someone else's file in a sticky folder (written as nobody) are refused with a message naming
# the file and the cause, and nothing changes. Then the process's own descriptors (/dev/stdout
# appended to a log, into a pipe), a name of 255 bytes, and each of SIGINT, SIGTERM and SIGHUP
# during a large conversion, which leaves no temporary behind.
# Needs TESSCONV and TESSIVEL; the device's case needs mknod allowed and nobody's case a switch
# to nobody allowed (else skipped one by one, with the error the system gave).
source "$(dirname "$0")/lib/reliability_lib.sh"
: "${TESSCONV:?}" "${TESSIVEL:?}"
unset DISPLAY WAYLAND_DISPLAY
begin_test

# What the device's and nobody's rows need, tried once: why it cannot be had here (the error the
# system gave), or nothing when it can. Root is not enough where the system takes these from root
# (a container without CAP_MKNOD, a user namespace).
cannot_mknod=""
mknod "$WORK/device-probe" c 1 3 2>"$WORK/probe-said" ||
  cannot_mknod="cannot make a device: $(cat "$WORK/probe-said")"
rm -f "$WORK/device-probe"
cannot_be_nobody=""
{
  nobody_group=$(id -g nobody) &&
    setpriv --reuid=nobody --regid="$nobody_group" --clear-groups -- true
} 2>"$WORK/probe-said" || cannot_be_nobody="cannot write as nobody: $(cat "$WORK/probe-said")"
# Nobody reaches the cases' folders.
chmod 755 "$WORK"

# The story, its .tvn and its decoded text, as every writer must give them.
story_text=$'Aあ\r\n[end] :: END\r\n'
printf '%s' "$story_text" >"$WORK/story.txt"
want_tvn="65 -32096 13 10 91 101 110 100 93 32 58 58 32 69 78 68 13 10 "

# --- the writers ---------------------------------------------------------------------------------
# Each sets INPUT and OUTPUT for the folder $1, and `write_with WRITER DIR [AS]` runs it (as the
# user AS when given), leaving its status in STATUS and its messages in $WORK/said.

inputs_for() {
  local writer=$1 dir=$2
  printf '%s' "$story_text" >"$dir/story.txt"
  case $writer in
    tessconv | encode)
      INPUT=$dir/story.txt OUTPUT=$dir/story.tvn WANT=$want_tvn
      ;;
    decode)
      printf '%s' "$want_tvn" >"$dir/story.tvn"
      INPUT=$dir/story.tvn OUTPUT=$dir/told.txt WANT=$story_text
      ;;
  esac
  chmod 644 "$INPUT"
}

# Runs command... as user $1 ("" for this user).
as_user() {
  local user=$1
  shift
  if [ -n "$user" ]; then
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- "$@"
  else
    "$@"
  fi
}

write_with() {
  local writer=$1 dir=$2 user=${3:-}
  case $writer in
    tessconv)
      # Without a display the question is asked on the terminal, where y answers Yes.
      if [ -n "$user" ]; then
        term_start 220 20 setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- \
          "$TESSCONV" "$INPUT"
      else
        term_start 220 20 "$TESSCONV" "$INPUT"
      fi
      if term_wait "上書きしますか" 10; then term_keys y Enter; fi
      term_ended 30 || fail "tessconv did not end: $(term_screen)"
      STATUS=$TERM_STATUS
      term_screen | tr -d '\n' >"$WORK/said"
      term_stop
      ;;
    encode)
      STATUS=0
      as_user "$user" "$TESSIVEL" encode --force "$INPUT" >/dev/null 2>"$WORK/said" || STATUS=$?
      ;;
    decode)
      STATUS=0
      as_user "$user" "$TESSIVEL" decode -o "$OUTPUT" "$INPUT" >/dev/null 2>"$WORK/said" || STATUS=$?
      ;;
  esac
}

# The words each writer refuses with: $1 writer, $2 errno name (EACCES, EPERM, SAME).
cause_of() {
  case $1:$2 in
    tessconv:SAME) echo "そのものです" ;;
    tessconv:*) echo "アクセスが許可されていません。" ;;
    *:SAME) echo "itself, the file being read" ;;
    *:EACCES) echo "Permission denied" ;;
    *:EPERM) echo "Operation not permitted" ;;
  esac
}

# What stands at a path, to see that a refused write changed nothing: its kind, mode, owner,
# link and contents.
snapshot() {
  stat -c '%F %a %U %h' "$1" 2>/dev/null
  readlink "$1" 2>/dev/null
  [ -f "$1" ] && [ -r "$1" ] && md5sum <"$1"
  return 0
}

# True when file $1 holds exactly the bytes $2 (a trailing line end included).
holds() { cmp -s "$1" <(printf '%s' "$2"); }

no_temporary() {
  local left
  left=$(find "$1" -name '.*.tmp' 2>/dev/null)
  [ -z "$left" ] || fail "$2: a temporary was left behind: $left"
}

# --- the outputs -----------------------------------------------------------------------------
# Each row: its name, what it expects (written, through, refused CAUSE), and what it needs
# (mknod, as:nobody to write as nobody, or nothing). stage_NAME makes the output; check_NAME (if
# any) checks what only that row can see.

stage_new() { :; }
stage_ordinary() { printf 'old' >"$OUTPUT" && chmod 640 "$OUTPUT"; }
check_ordinary() { [ "$(stat -c %a "$OUTPUT")" = 640 ] || fail "$1: the mode was not kept"; }
stage_link() { mkdir "$DIR/shelf" && printf 'old' >"$DIR/shelf/kept" && ln -s shelf/kept "$OUTPUT"; }
check_link() {
  [ -L "$OUTPUT" ] || fail "$1: the link was replaced"
  holds "$DIR/shelf/kept" "$WANT" || fail "$1: the linked file was not replaced"
}
stage_device() { mknod "$OUTPUT" c 1 3 && chmod 666 "$OUTPUT"; }
check_device() { [ -c "$OUTPUT" ] || fail "$1: the device is gone: $(stat -c %F "$OUTPUT")"; }
stage_fifo() {
  mkfifo "$OUTPUT"
  cat "$OUTPUT" >"$DIR/received" &
  remember_pid $!
  READER=$!
}
check_fifo() {
  local i
  for ((i = 0; i < 100; i++)); do kill -0 "$READER" 2>/dev/null || break; sleep 0.05; done
  end_process "$READER"
  [ -p "$OUTPUT" ] || fail "$1: the FIFO is gone: $(stat -c %F "$OUTPUT")"
  holds "$DIR/received" "$WANT" || fail "$1: the reader got [$(head -c 80 "$DIR/received")]"
}
stage_link_to_input() { ln -s "$(basename "$INPUT")" "$OUTPUT"; }
stage_hard_link_to_input() { ln "$INPUT" "$OUTPUT"; }
stage_read_only() { printf 'old' >"$OUTPUT" && chmod 444 "$OUTPUT"; }
stage_sticky() {
  # Root's file, which nobody may write, in a folder everyone may write in but only owners
  # rename in.
  chmod 1777 "$DIR"
  printf 'old' >"$OUTPUT" && chmod 666 "$OUTPUT"
}

rows=(
  "new written -"
  "ordinary written -"
  "link written -"
  "device through mknod"
  "fifo through -"
  "link_to_input refused:SAME -"
  "hard_link_to_input refused:SAME -"
  "read_only refused:EACCES -"
  "sticky refused:EPERM as:nobody"
)

for writer in tessconv encode decode; do
  for row in "${rows[@]}"; do
    read -r name expect needs <<<"$row"
    what="$writer, $name"
    user=""
    case $needs in
      mknod) denied=$cannot_mknod ;;
      as:nobody) denied=$cannot_be_nobody user=nobody ;;
      *) denied="" ;;
    esac
    if [ -n "$denied" ]; then
      echo "SKIP: $what: $denied"
      continue
    fi
    DIR=$WORK/$writer-$name
    mkdir "$DIR"
    inputs_for "$writer" "$DIR"
    "stage_$name"
    input_before=$(snapshot "$INPUT")
    output_before=$(snapshot "$OUTPUT")
    write_with "$writer" "$DIR" "$user"
    said=$(cat "$WORK/said")
    [ "$(snapshot "$INPUT")" = "$input_before" ] || fail "$what: the input was changed"
    case $expect in
      written | through)
        if [ "$STATUS" != 0 ]; then
          fail "$what: exit $STATUS: $said"
        elif [ "$expect" = written ] && ! holds "$OUTPUT" "$WANT"; then
          fail "$what: the output holds [$(head -c 80 "$OUTPUT")]"
        else
          pass "$what: $expect"
        fi
        ;;
      refused:*)
        cause=$(cause_of "$writer" "${expect#refused:}")
        if [ "$STATUS" != 1 ]; then
          fail "$what: wanted exit 1, got $STATUS: $said"
        elif [[ $said != *"$OUTPUT"* || $said != *"$cause"* ]]; then
          fail "$what: the message does not name $OUTPUT and [$cause]: $said"
        elif [ "${expect#refused:}" = SAME ] && [[ $said != *"$INPUT"* ]]; then
          fail "$what: the message does not name the input $INPUT: $said"
        else
          pass "$what: refused: $(grep -o "$cause.*" <<<"$said" | head -c 120)"
        fi
        [ "$(snapshot "$OUTPUT")" = "$output_before" ] || fail "$what: the output was changed"
        ;;
    esac
    if declare -F "check_$name" >/dev/null && [[ $expect != refused:* ]]; then "check_$name" "$what"; fi
    no_temporary "$DIR" "$what"
  done
done

# --- the process's own descriptors -------------------------------------------------------------
# -o /dev/stdout appends to a log that standard output appends to, and fills the pipe behind it;
# a .tvn that links to /dev/stdout is written through it too.
dir=$WORK/descriptors
mkdir "$dir"
inputs_for decode "$dir"
printf 'log\n' >"$dir/log"
"$TESSIVEL" decode -o /dev/stdout "$INPUT" >>"$dir/log" || fail "decode -o /dev/stdout >> log: exit $?"
holds "$dir/log" "log"$'\n'"$story_text" && pass "decode -o /dev/stdout >> log appends" ||
  fail "decode -o /dev/stdout >> log: the log holds [$(head -c 80 "$dir/log")]"
"$TESSIVEL" decode -o /dev/fd/3 "$INPUT" 3>>"$dir/log" || fail "decode -o /dev/fd/3: exit $?"
holds "$dir/log" "log"$'\n'"$story_text$story_text" && pass "decode -o /dev/fd/3 3>> log appends" ||
  fail "decode -o /dev/fd/3: the log holds [$(head -c 120 "$dir/log")]"
piped=$("$TESSIVEL" decode -o /dev/stdout "$INPUT" | od -An -c)
[ "$piped" = "$(printf '%s' "$story_text" | od -An -c)" ] && pass "decode -o /dev/stdout into a pipe" ||
  fail "decode -o /dev/stdout into a pipe gave [$piped]"
inputs_for encode "$dir"
rm -f "$OUTPUT"
ln -s /dev/stdout "$OUTPUT"
printf 'log\n' >"$dir/log"
"$TESSIVEL" encode --force "$INPUT" >>"$dir/log" || fail "encode into a link to /dev/stdout: exit $?"
holds "$dir/log" "log"$'\n'"$want_tvn" && [ -L "$OUTPUT" ] &&
  pass "encode: a .tvn linking to /dev/stdout appends to the log" ||
  fail "encode into a link to /dev/stdout: the log holds [$(head -c 80 "$dir/log")]"
no_temporary "$dir" "descriptors"

# --- a name of 255 bytes, whose temporary must fit too -------------------------------------------
dir=$WORK/long
mkdir "$dir"
long=$(printf 'n%.0s' $(seq 251))
printf '%s' "$story_text" >"$dir/$long.txt"
for round in made replaced; do
  "$TESSIVEL" encode --force "$dir/$long.txt" 2>"$WORK/said" &&
    holds "$dir/$long.tvn" "$want_tvn" && pass "a 255-byte name: $round" ||
    fail "a 255-byte name, $round: $(cat "$WORK/said")"
done
no_temporary "$dir" "long name"

# --- each signal while the temporary exists ------------------------------------------------------
# A story large enough that its .tvn takes a while to write; the signal is sent once the
# temporary is there, and the program must end by that signal with the temporary gone and the
# old .tvn whole. Background jobs of a script ignore SIGINT: env gives the program its default.
dir=$WORK/signals
mkdir "$dir"
python3 - "$dir/story.txt" <<'PY'
import sys
line = "[start]朝です。長い一日が始まる。 >> [next]\r\n" * 1000
with open(sys.argv[1], "w", encoding="utf-8", newline="") as f:
    for _ in range(300):
        f.write(line)
PY
"$TESSIVEL" encode --force "$dir/story.txt" || fail "the large story does not encode"
"$TESSIVEL" decode -o "$dir/told.txt" "$dir/story.tvn" || fail "the large story does not decode"
cp "$dir/story.tvn" "$WORK/old.tvn"
cp "$dir/told.txt" "$WORK/old.txt"
# The temporary lives only while the output is written: a program that ends before the poll
# sees it is run again, up to five times.
signal_during() {
  local what=$1 signal=$2 target=$3 old=$4 pid found=no i try
  shift 4
  for ((try = 0; try < 5; try++)); do
    env --default-signal=INT,TERM,HUP "$@" </dev/null >/dev/null 2>"$WORK/said" &
    pid=$!
    remember_pid "$pid"
    for ((i = 0; i < 6000; i++)); do
      compgen -G "$dir/.*.tmp" >/dev/null && { found=yes; break 2; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.005
    done
    end_process "$pid"
    [ "$old" = none ] && rm -f "$target"
    [ "$old" = none ] || cp "$old" "$target"
  done
  if [ "$found" != yes ]; then
    fail "$what, $signal: no temporary was seen in five runs"
    return
  fi
  kill "-$signal" "$pid"
  local status=0
  wait "$pid" || status=$?
  end_process "$pid"
  local want=$((128 + $(kill -l "$signal")))
  if [ "$status" != "$want" ]; then
    fail "$what, $signal: exit $status, wanted $want (killed by $signal): $(cat "$WORK/said")"
  elif compgen -G "$dir/.*.tmp" >/dev/null; then
    fail "$what, $signal: left behind: $(ls -A "$dir")"
  elif [ "$old" = none ] && [ -e "$target" ]; then
    fail "$what, $signal: an output was made"
  elif [ "$old" != none ] && ! cmp -s "$target" "$old"; then
    fail "$what, $signal: the old file was changed"
  else
    pass "$what, $signal: ended by it, no temporary, the old file whole"
  fi
}
for signal in INT TERM HUP; do
  signal_during "tessivel encode" "$signal" "$dir/story.tvn" "$WORK/old.tvn" \
    "$TESSIVEL" encode --force "$dir/story.txt"
  signal_during "tessivel decode -o" "$signal" "$dir/told.txt" "$WORK/old.txt" \
    "$TESSIVEL" decode -o "$dir/told.txt" "$dir/story.tvn"
  # tessconv asks nothing when no .tvn is there: the old one is moved aside, and put back.
  mv "$dir/story.tvn" "$WORK/aside.tvn"
  signal_during "tessconv" "$signal" "$dir/story.tvn" none "$TESSCONV" "$dir/story.txt"
  mv "$WORK/aside.tvn" "$dir/story.tvn"
done

finish
