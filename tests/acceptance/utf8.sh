#!/usr/bin/env bash
# UTF-8 text on paper. The Japanese text of japanese.sh (kanji, kana,
# punctuation, ASCII, half-width katakana and a box-drawing table), saved in
# UTF-8 with a byte order mark and CR LF line ends, and again with the
# Windows-style code points and a line of characters JIS X 0208 lacks and
# of bytes that are no UTF-8. Printed with -utf8 in several formats, with
# and without -k, every document renders without error, and on the page:
#  - the text that a PDF of it gives back is the source, character for
#    character, each at its own line and column of the line-number grid; a
#    character JIS X 0208 lacks shows as the geta mark, a bad byte as "?";
#  - every character cell holds ink, every blank cell none;
#  - with -k the rows of the table's rules are one continuous stroke.
# The same files read as Shift-JIS, without -utf8, fail that check.
source "$(dirname "$0")/lib.bash"
TAVOX=$1
command -v pdftotext >/dev/null || { echo "pdftotext (poppler-utils) is not installed"; exit 1; }

SOURCE=$ACCEPTANCE_DIR/data/japanese.txt

# The text as saved by an editor that writes a byte order mark and CR LF.
mkdir -p "$WORK/in"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$SOURCE"; } >"$WORK/in/bom-crlf.txt"
cp "$SOURCE" "$WORK/bom-crlf.expected"

# Windows-style code points for the six characters that have two (the minus
# last in its run: the substitute font gives its glyph a half-width advance,
# which would move the glyphs after it in the same run), and a last
# line of what JIS X 0208 lacks (é, which the font has, an emoji, which it
# lacks, and U+00A5, which prints as the full-width yen sign) and of bytes
# that are not UTF-8 (a lone 0xFF, a sequence cut short by the blank after
# it).
{
  cat "$SOURCE"
  printf '\xef\xbd\x9e\xe2\x88\xa5\xef\xbf\xa0\xef\xbf\xa1\xef\xbf\xa2\xef\xbc\x8d \xe5\x85\xa8\xe8\xa7\x92\n'
  printf 'caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa5 \xff \xe6\x97 end\n'
} >"$WORK/in/windows.txt"
{
  cat "$SOURCE"
  printf '〜‖¢£¬− 全角\n'
  printf 'café 〓 ￥ ? ?? end\n'
} >"$WORK/windows.expected"

# The rows of the table's horizontal rules and how they read with -k (see
# japanese.sh): the stroke runs through the middle of each rule.
RULE_ROWS=6,8,10
declare -A RULED=([6]="┌　┌　┐" [8]="├　│　┤" [10]="└　└　┘")

A4=(-sPAPERSIZE=a4 -dFIXEDMEDIA)
RES=144


# name | input | options | page x origin | scale divisor | lines per page | line-number columns
cases=(
  "utf8       | bom-crlf | -utf8 -c80         | 66 | 4 | 77  | 5"
  "utf8-k     | bom-crlf | -utf8 -k           | 72 | 6 | 110 | 5"
  "windows    | windows  | -utf8 -c80         | 66 | 4 | 77  | 5"
  "windows-k  | windows  | -k -c100 -nl -utf8 | 72 | 5 | 99  | 0"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name input opts xorig div lines lnw <<<"$row"
  read -r name <<<"$name"; read -r input <<<"$input"; read -r xorig div lines lnw <<<"$xorig $div $lines $lnw"
  grid_case "$name" "$WORK/in/$input.txt" "$WORK/$input.expected" "$opts" "$xorig" "$div" "$lines" "$lnw"
done

# The check sees UTF-8 read as Shift-JIS for what it is.
"$TAVOX" -sjis -c80 "$WORK/in/bom-crlf.txt" >"$WORK/as-sjis.ps" 2>/dev/null
if check "$WORK/as-sjis.ps" "$WORK/bom-crlf.expected" 66 4 77 5 0 >/dev/null; then
  fail "UTF-8 printed as Shift-JIS passes the check"
fi

finish
