#!/usr/bin/env bash
# tessivel check holds at most 16 bytes a character of the story, whatever its shape: GNU time's
# peak resident size of the check, less that of tessivel --version, over the story's characters,
# for stories of about 2 million characters shaped to strain each part of the checker (a long
# command part, many targets holding a lone CR, labels and flags on every line, many choices,
# many missing targets, empty lines, the sample story over and over). Not judged under the
# address sanitizer, whose shadow and quarantine are memory of its own.
# Usage: TESSIVEL=... tessivel_check_memory.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/reliability_lib.sh"
begin_test
tessivel=${TESSIVEL:?the tessivel program to test}
is_sanitized "$tessivel" && skip "a sanitizer build: its own memory would be counted"
[ -x /usr/bin/time ] || skip "GNU time (/usr/bin/time) is not installed"
work=$WORK
bound=16

python3 - "$work" "$E2E_DIR/../../samples/sample.txt" <<'PY'
import sys
work, sample_path = sys.argv[1], sys.argv[2]
N = 2_000_000
def lines_of(make):
    lines, total, i = [], 0, 0
    while total < N:
        line = make(i)
        lines.append(line)
        total += len(line) + 2
        i += 1
    return lines
def text(name, lines):
    open(f"{work}/{name}.txt", "w", encoding="utf-8", newline="").write("\r\n".join(lines) + "\r\n")
def tvn(name, script):  # ASCII only: each character's code is its own
    open(f"{work}/{name}.tvn", "w").write(" ".join(str(ord(c)) for c in script) + " ")
# A .tvn may hold a line longer than a story text may, and a lone CR inside a line.
tvn("long_command", "Rain. :: " + "AON BOFF cone EDN " * ((N - 20) // 18) + "\r\nBye. :: END\r\n")
tvn("cr_targets", "\r\n".join(lines_of(lambda i: f"t{i}\r x >> t{i + 1}\r")) + "\r\n")
text("labels_flags", lines_of(lambda i: f"[L{i}]Line. >>A [L{i + 1}],[L{i + 2}] :: " + ("AON" if i % 3 else "AOFF")))
text("choices", lines_of(lambda i: f"[c{i}]Q ?? [c{i + 1}],[c{i + 2}],[c{i + 3}],[c{i + 4}],[c{i + 5}]"))
text("missing_targets", lines_of(lambda i: f"Go ?? [m{i}a],[m{i}b],[m{i}c],[m{i}d],[m{i}e]"))
text("command_words", lines_of(lambda i: ":: AON BOFF done EDN weekend" if i % 2 else "Text. :: COFF"))
text("empty_lines", [""] * (N // 2))
sample = open(sample_path, encoding="utf-8", newline="").read()
open(f"{work}/sample_repeated.txt", "w", encoding="utf-8", newline="").write(sample * (N // len(sample)))
PY

# peak_kb COMMAND...: the command's peak resident size in kB, in $peak; its exit status, in $status.
peak_kb() {
  status=0
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>"$work/err" || status=$?
  peak=$(tail -n1 "$work/peak")
}
peak_kb "$tessivel" --version
base=$peak
for story in "$work"/*.txt "$work"/*.tvn; do
  name=$(basename "$story")
  # The story's characters: a .tvn holds one token a character, a text is UTF-8.
  if [ "${story%.tvn}" != "$story" ]; then
    characters=$(tr -cd ' ' <"$story" | wc -c)
  else
    characters=$(python3 -c 'import sys; print(len(open(sys.argv[1], encoding="utf-8", newline="").read()))' "$story")
  fi
  peak_kb "$tessivel" check "$story"
  # 0 or 1 (findings with errors): anything else is no check at all.
  [ "$status" -le 1 ] || fail "$name: check ended with status $status: $(head -c 300 "$work/err")"
  per=$(calc "($peak - $base) * 1024 / $characters")
  if awk "BEGIN { exit !($per <= $bound) }"; then
    pass "$name: $characters characters, $(calc "$peak - $base") kB above --version: $per bytes a character"
  else
    fail "$name: $characters characters, $(calc "$peak - $base") kB above --version: $per bytes a character, more than $bound"
  fi
done
finish
