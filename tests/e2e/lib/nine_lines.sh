# Sourced by the end-to-end tests that read the nine-line story, the fixture that every layer's
# tests share: the story text in tests/data/nine_lines.txt and its walks, key by key, in
# tests/data/nine_lines_walk.txt (after begin_test, which finds the folder).
#
#   nine_lines_story         # the path of the story text (UTF-8, CR LF)
#   nine_lines_walk WALK     # the rows of walk "out" or "stay", one a line: KEY|LINE|NOTE
#                            # (KEY is open, Down or a digit; LINE is empty for an empty line)

nine_lines_story() { echo "$E2E_DIR/../data/nine_lines.txt"; }

nine_lines_walk() {
  awk -F'|' -v walk="$1" '
    /^#/ || NF == 0 { next }
    { for (i = 1; i <= NF; i++) { gsub(/^ +| +$/, "", $i) } }
    $1 == walk { print $2 "|" $3 "|" $7; rows++ }
    END { if (!rows) { print "nine_lines_walk: no walk " walk > "/dev/stderr"; exit 1 } }
  ' "$E2E_DIR/../data/nine_lines_walk.txt"
}
