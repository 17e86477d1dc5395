#!/usr/bin/env bash
# The characters office text uses beyond JIS X 0208, and Japanese file
# names, on paper.
#  - Circled digits, ㈱, №, Roman numerals, the NEC row 13 units and the
#    NEC-selected and IBM kanji, saved in UTF-8 and in Windows Shift-JIS
#    (CP932), give the same document byte for byte, without an input-code
#    option; rendered by Ghostscript with IPA Mincho, every character has
#    ink in its cell, every blank cell none, and the PDF gives each one back
#    as itself. So do accented letters and the copyright sign from UTF-8,
#    which take one column.
#  - A file named in UTF-8 and one named in Shift-JIS show their names in
#    the page header and on the contents page, as the PDF's text gives them.
source "$(dirname "$0")/lib.bash"
TAVOX=$1
command -v pdftotext >/dev/null || { echo "pdftotext (poppler-utils) is not installed"; exit 1; }
command -v iconv >/dev/null || { echo "iconv is not installed"; exit 1; }

A4=(-sPAPERSIZE=a4 -dFIXEDMEDIA)
RES=144
RULE_ROWS=

mkdir -p "$WORK/utf8" "$WORK/sjis"
cat >"$WORK/office.expected" <<'TEXT'
①②③ ㈱ № Ⅳ 髙 﨑
⑳Ⅹⅰ㍉㌔ 纊 鍈 ∵≒
番号①の件、㈱髙橋
TEXT
cp "$WORK/office.expected" "$WORK/utf8/t.txt"
iconv -f UTF-8 -t CP932 "$WORK/office.expected" >"$WORK/sjis/t.txt" || fail "iconv to CP932"
touch -d '2001-06-10 09:30:00 UTC' "$WORK/utf8/t.txt" "$WORK/sjis/t.txt"

# The same document from both codes, found by themselves.
"$TAVOX" -c80 "$WORK/utf8/t.txt" >"$WORK/utf8.ps" 2>/dev/null
"$TAVOX" -c80 "$WORK/sjis/t.txt" >"$WORK/sjis.ps" 2>/dev/null
cmp -s "$WORK/utf8.ps" "$WORK/sjis.ps" || fail "UTF-8 and CP932 give different documents"
grep -q 'Ryumin-Light-UniJIS-UCS2-H' "$WORK/utf8.ps" || fail "no character was set in the Unicode font"

# Every character in its cell, from each code.
grid_case office-utf8 "$WORK/utf8/t.txt" "$WORK/office.expected" "-c80" 66 4 77 5
grid_case office-sjis "$WORK/sjis/t.txt" "$WORK/office.expected" "-c80 -nl" 66 4 77 0

# One-column characters from UTF-8, beside two-column ones.
cat >"$WORK/latin.txt" <<'TEXT'
café © 2001 ①
naïve façade ü ñ
TEXT
grid_case latin "$WORK/latin.txt" "$WORK/latin.txt" "-c80" 66 4 77 5

# File names: the header of the page and the entry of the contents page.
name=日本語ファイル
sjis_name=$(printf '%s' "$name" | iconv -f UTF-8 -t CP932)
printf 'text\n' >"$WORK/$name.txt"
printf 'text\n' >"$WORK/$sjis_name-2.txt"
declare -A shown_as=(["$name.txt"]="$name.txt" ["$sjis_name-2.txt"]="$name-2.txt")
for file in "$name.txt" "$sjis_name-2.txt"; do
  shown=${shown_as[$file]}
  (cd "$WORK" && "$TAVOX" -m "$file" >names.ps 2>names.msg) || fail "[$shown] status $?"
  render_ok "$WORK/names.ps" 2
  "${GS[@]}" "${A4[@]}" -sDEVICE=pdfwrite -o "$WORK/names.pdf" "$WORK/names.ps" >/dev/null 2>&1
  header=$(pdftotext -f 1 -l 1 -layout "$WORK/names.pdf" - | head -3)
  # The contents entry sets its kanji apart by the grid's two units, which
  # the text gives back as blanks between them.
  contents=$(pdftotext -f 2 -l 2 "$WORK/names.pdf" - | tr -d ' ')
  case "$header" in *"$shown"*) ;; *) fail "[$shown] header on paper: $header" ;; esac
  case "$contents" in *"$shown"*) ;; *) fail "[$shown] contents on paper: $contents" ;; esac
  case "$contents" in *目*次*) ;; *) fail "[$shown] contents heading on paper: $contents" ;; esac
done

finish
