#!/usr/bin/env bash
# tessivel book: a book made into a story on standard output, into a story text and into a .tvn
# by -o, the .tvn the very lines of the story text, both clean for the checker; and the refusals:
# a chapter pattern that does not compile, a width or ruby form not known, a missing book, an
# output that is the book itself.
# Usage: TESSIVEL=... BOOKS=... tessivel_book.sh
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/lib/exit_status.sh"
begin_test
tessivel=${TESSIVEL:?the tessivel program to test}
books=${BOOKS:?the folder of the book fixtures}
work=$WORK

# The code page 932 book with CR LF line ends, and its story as the unit tests know it.
book=$books/aozora_cp932.txt
story=$books/aozora_cp932.story

status 0 "a book to standard output" "$tessivel" book "$book"
cmp -s "$work/out" "$story" && pass "standard output is the story" ||
  fail "standard output: $(diff "$story" "$work/out" | head -n 5)"
[ ! -s "$work/err" ] && pass "nothing said" || fail "said: $(cat "$work/err")"

status 0 "-o STORY.txt" "$tessivel" book "$book" -o "$work/story.txt"
cmp -s "$work/story.txt" "$story" && pass "the story text is the story" || fail "the story text differs"
[ ! -s "$work/out" ] && pass "-o leaves standard output empty" || fail "standard output: $(cat "$work/out")"

status 0 "-o STORY.tvn" "$tessivel" book "$book" -o "$work/story.tvn"
status 0 "decode the .tvn" "$tessivel" decode "$work/story.tvn" -o "$work/decoded.txt"
tr -d '\r' <"$work/decoded.txt" | cmp -s - "$story" && pass "the .tvn holds the story's lines" ||
  fail "the .tvn's lines differ from the story's"

for made in story.txt story.tvn; do
  status 0 "check $made" "$tessivel" check "$work/$made"
  [ ! -s "$work/out" ] && pass "$made: no finding" || fail "$made: $(head -n 3 "$work/out")"
done

# The options: a width and a ruby form change the story; the chapters pattern finds headings.
status 0 "--width and --ruby" "$tessivel" book --width 40 --ruby paren "$book"
grep -qx '　夜汽車（よぎしゃ）は定刻に駅を出た。' "$work/out" && pass "the ruby in brackets, 40 columns" ||
  fail "--width 40 --ruby paren: $(head -n 8 "$work/out")"
printf 'Title\n== One\nText.\n' >"$work/marked.txt"
status 0 "--chapters" "$tessivel" book --chapters '^== ' "$work/marked.txt"
[ "$(cat "$work/out")" = $'Title\n[== One]== One\nText.' ] && pass "the user's pattern makes a chapter" ||
  fail "--chapters: $(cat "$work/out")"

status 2 "a chapter pattern that does not compile" "$tessivel" book --chapters '(unclosed' "$book"
grep -q "chapter pattern '(unclosed'" "$work/err" && pass "the pattern is named" || fail "said: $(cat "$work/err")"
for refused in "--width 1" "--width 60x" "--ruby above" "-o ''"; do
  eval "status 2 \"book $refused\" \"\$tessivel\" book $refused \"\$book\""
done
status 2 "two books" "$tessivel" book "$book" "$book"
status 1 "a missing book" "$tessivel" book "$work/missing.txt"
grep -qF "$work/missing.txt" "$work/err" && pass "the missing book is named" || fail "said: $(cat "$work/err")"
cp "$book" "$work/own.txt"
status 1 "the book as its own output" "$tessivel" book "$work/own.txt" -o "$work/own.txt"
cmp -s "$work/own.txt" "$book" && pass "the book is untouched" || fail "the book was written over"

finish
