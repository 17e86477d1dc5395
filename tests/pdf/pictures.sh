#!/usr/bin/env bash
# The PDF tavox-pdf writes against Ghostscript's picture of the PostScript
# tavox writes for the same job, in every format, with Japanese of both
# widths, ruled lines, form-feed separators, a logo, page numbers and the
# table of contents: the same number of pages, and every page at 150 dpi
# the same picture (Ghostscript's rendering of both: the same pixels but
# for a few; poppler's of ours: every stroke within a few pixels of
# Ghostscript's, which draws small glyphs bolder). And the
# text: pdftotext without -layout finds what a reader searches for in a
# Japanese README, each display line as its text.
# Usage: pictures.sh TAVOX TAVOX_PDF
source "$(dirname "$0")/../acceptance/lib.bash"
TAVOX=$1
TAVOX_PDF=$2
PDF_TESTS=$(cd "$(dirname "$0")" && pwd)
for tool in pdftotext pdftoppm pdfinfo; do
  command -v $tool >/dev/null || { echo "$tool (poppler-utils) is not installed"; exit 1; }
done

# Several pages in every format: code, Japanese of both widths, a box of
# box-drawing characters, form feeds inside lines and at their ends, tabs,
# lines that wrap.
python3 - "$WORK/mixed.txt" <<'PY'
import sys
lines = []
for i in range(160):
    kind = i % 8
    if kind == 0: lines.append("int f%d(int a) { return a * %d; }  // 'quote' `grave`" % (i, i))
    elif kind == 1: lines.append("%d行目 日本語の文章、カタカナとひらがな。" % i)
    elif kind == 2: lines.append("mixed %d 混在 abc ﾊﾝｶｸ xyz" % i)
    elif kind == 3: lines.append("┌──┬──┐ 表 %d" % i)
    elif kind == 4: lines.append("│値│%02d│" % (i % 100))
    elif kind == 5: lines.append("└──┴──┘\f")
    elif kind == 6: lines.append("\tpage\fbreak %d" % i)
    else: lines.append("long line " + "0123456789" * (i % 25))
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
cp "$WORK/mixed.txt" "$WORK/second.txt"
python3 - "$WORK/logo.xbm" <<'PY'
import sys
w, h = 20, 12
rows = [[(x + y) % 5 == 0 or y == 0 for x in range(w)] for y in range(h)]
values = [sum(1 << i for i in range(8) if b * 8 + i < w and rows[y][b * 8 + i]) for y in range(h) for b in range((w + 7) // 8)]
open(sys.argv[1], "w").write("#define logo_width %d\n#define logo_height %d\nstatic char logo_bits[] = {\n%s};\n"
                             % (w, h, ", ".join("0x%02x" % v for v in values)))
PY

# picture_case NAME "OPTIONS" FILE...: both documents of the job, page by page.
picture_case() {
  local name=$1 opts=$2 ours="$WORK/$1.pdf" theirs="$WORK/$1.gs.pdf" pages n
  shift 2
  # shellcheck disable=SC2086
  "$TAVOX_PDF" -utf8 $opts "$@" -o "$ours" 2>"$WORK/$name.msg" || { fail "[$name] $(cat "$WORK/$name.msg")"; return; }
  # shellcheck disable=SC2086
  "$TAVOX" -utf8 $opts "$@" 2>/dev/null | "$TAVOX_PDF" -o "$theirs" 2>/dev/null ||
    { fail "[$name] the Ghostscript route failed"; return; }
  pages=$(pdfinfo "$ours" | sed -n 's/^Pages: *//p')
  [ "$pages" = "$(pdfinfo "$theirs" | sed -n 's/^Pages: *//p')" ] ||
    { fail "[$name] $pages pages, Ghostscript's $(pdfinfo "$theirs" | sed -n 's/^Pages: *//p')"; return; }
  "${GS[@]}" -sDEVICE=pgmraw -r150 -o "$WORK/$name-theirs-%03d.pgm" "$theirs"
  "${GS[@]}" -sDEVICE=pgmraw -r150 -o "$WORK/$name-ours-%03d.pgm" "$ours"
  pdftoppm -gray -r 150 "$ours" "$WORK/$name-poppler"
  for ((n = 1; n <= pages; n++)); do
    local page poppler out
    page=$(printf '%03d' "$n")
    poppler=$(ls "$WORK/$name-poppler-"*"$n.pgm" | grep -E -- "-0*$n\.pgm$" | head -1)
    out=$(python3 "$PDF_TESTS/pixels.py" "$WORK/$name-ours-$page.pgm" "$WORK/$name-theirs-$page.pgm" 0.002) ||
      fail "[$name] page $n, both by Ghostscript: $out"
    out=$(python3 "$PDF_TESTS/pixels.py" "$poppler" "$WORK/$name-theirs-$page.pgm" 0.06 3) ||
      fail "[$name] page $n, ours by poppler: $out"
  done
  rm -f "$WORK/$name-"*.pgm
}

picture_case default "" "$WORK/mixed.txt"
for format in -c80 -c100 -c2 -y -y1 -y2; do
  picture_case "format$format" "$format" "$WORK/mixed.txt"
done
picture_case ruled "-k -c80" "$WORK/mixed.txt"
picture_case ruled-thick "-k3 -y" "$WORK/mixed.txt"
picture_case separators "-d9 -c100 -nl" "$WORK/mixed.txt"
picture_case page-ends "-l -f3 -nh" "$WORK/mixed.txt"
picture_case logo-numbers "-b$WORK/logo.xbm -page3 -c100" "$WORK/mixed.txt"
picture_case contents "-b$WORK/logo.xbm -m1 -y2" "$WORK/mixed.txt" "$WORK/second.txt"
picture_case contents-two-up "-m -c2" "$WORK/mixed.txt" "$WORK/second.txt"

# Another paper: its size, the turned sheets turned to be read upright.
"$TAVOX_PDF" -paper letter -y1 "$WORK/mixed.txt" -o "$WORK/letter.pdf" 2>/dev/null || fail "[letter] tavox-pdf failed"
pdfinfo "$WORK/letter.pdf" >"$WORK/letter.info"
grep -q "^Page size: *612 x 792 pts (letter)" "$WORK/letter.info" || fail "[letter] $(grep 'Page size' "$WORK/letter.info")"
grep -q "^Page rot: *90$" "$WORK/letter.info" || fail "[letter] $(grep 'Page rot' "$WORK/letter.info")"

# The text a reader searches for, and each display line as it reads.
readme="$PDF_TESTS/data/readme-ja.txt"
"$TAVOX_PDF" "$readme" -o "$WORK/readme.pdf" 2>/dev/null || fail "[readme] tavox-pdf failed"
pdftotext "$WORK/readme.pdf" "$WORK/readme.txt"
for phrase in "以上" "標準ライブラリ" "Python 3.11 以上" "1 # tavox の使い方" \
              "13 ﾊﾝｶｸｶﾀｶﾅ も「全角」も同じ行に並びます。"; do
  grep -qF -- "$phrase" "$WORK/readme.txt" || fail "[readme] no \"$phrase\" in: $(cat "$WORK/readme.txt")"
done
grep -q "^ *5 - Python 3.11 以上$" "$WORK/readme.txt" || fail "[readme] line 5 reads: $(grep Python "$WORK/readme.txt")"

finish
