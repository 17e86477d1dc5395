#!/usr/bin/env bash
# Japanese text on paper. One short text (kanji, kana, punctuation, ASCII,
# half-width katakana and a box-drawing table) in Shift-JIS, EUC and 7-bit
# JIS, printed in several formats with and without -k. Every document renders
# without error, and on the rendered page:
#  - the text that a PDF of it gives back is the source, character for
#    character, each at its own line and column of the line-number grid
#    (Courier substituted for a missing Japanese font fails here);
#  - every character cell holds ink, every blank cell none;
#  - with -k the rows of the table's rules are one continuous stroke, without
#    -k they keep the gaps between the box-drawing glyphs.
source "$(dirname "$0")/lib.bash"
TAVOX=$1
command -v pdftotext >/dev/null || { echo "pdftotext (poppler-utils) is not installed"; exit 1; }

SOURCE=$ACCEPTANCE_DIR/data/japanese.txt
iconv -f UTF-8 -t SHIFT_JIS "$SOURCE" >"$WORK/sjis.txt"
iconv -f UTF-8 -t EUC-JP "$SOURCE" >"$WORK/euc.txt"
# 7-bit JIS has no half-width katakana, which stand on the text's last line.
sed '$d' "$SOURCE" | iconv -f UTF-8 -t ISO-2022-JP >"$WORK/jis.txt"
sed '$d' "$SOURCE" >"$WORK/jis.source"
cp "$SOURCE" "$WORK/sjis.source"
cp "$SOURCE" "$WORK/euc.source"

# The rows of the table's horizontal rules, and how they read with -k: the
# stroke is drawn through the middle of each rule, whose characters become
# blanks, and a crossing keeps only the glyph of the arms the stroke lacks.
RULE_ROWS=6,8,10
declare -A RULED=([6]="┌　┌　┐" [8]="├　│　┤" [10]="└　└　┘")

A4=(-sPAPERSIZE=a4 -dFIXEDMEDIA)
RES=144


# name | input | options | page x origin | scale divisor | lines per page | line-number columns
cases=(
  "sjis     | sjis | -c80            | 66 | 4 | 77  | 5"
  "euc      | euc  | -euc -c80       | 66 | 4 | 77  | 5"
  "jis      | jis  | -c80            | 66 | 4 | 77  | 5"
  "jis-euc  | jis  | -euc -c80       | 66 | 4 | 77  | 5"
  "sjis-k   | sjis | -k -c80         | 66 | 4 | 77  | 5"
  "euc-k    | euc  | -euc -k         | 72 | 6 | 110 | 5"
  "jis-k    | jis  | -k -c100 -nl    | 72 | 5 | 99  | 0"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name input opts xorig div lines lnw <<<"$row"
  # shellcheck disable=SC2229  # trims each field, read into the variable it names
  for field in name input opts xorig div lines lnw; do read -r "$field" <<<"${!field}"; done
  grid_case "$name" "$WORK/$input.txt" "$WORK/$input.source" "$opts" "$xorig" "$div" "$lines" "$lnw"
done

# The encodings give the same page: Shift-JIS and EUC, and 7-bit JIS read
# either way; only the header's file name and date differ.
same_page() {
  diff <(grep -Ev '^(0|200) uppos moveto \(.*\) show$' "$WORK/$1.ps") \
       <(grep -Ev '^(0|200) uppos moveto \(.*\) show$' "$WORK/$2.ps") >/dev/null ||
    fail "the $1 and $2 documents differ beyond the header"
}
same_page sjis euc
same_page jis jis-euc

# The check notices a missing Japanese font: Ghostscript then sets the codes
# in Courier and says nothing.
sed 's/Ryumin-Light/NoSuchMincho/g' "$WORK/sjis.ps" >"$WORK/nofont.ps"
if check "$WORK/nofont.ps" "$WORK/sjis.source" 66 4 77 5 0 >/dev/null; then
  fail "a page set without the Japanese font passes the check"
fi

finish
