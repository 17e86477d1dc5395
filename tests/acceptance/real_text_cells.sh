#!/usr/bin/env bash
# Every character in its cell, on text shaped like the files people print:
# source code with quotes and tabs, a lone CR, backspace, DEL and other
# control bytes, terminal escapes and an ESC that ends a line, the minus
# and the arc (which IPA Mincho draws half-width) inside Japanese runs, and
# a file of 100,001 lines with Japanese on both sides of line 10,000 and
# after line 100,000, where the number field grows. Each file, in UTF-8 and
# in Shift-JIS, is made into a PDF by tavox-pdf (Ghostscript with IPA
# Mincho), and the pages are read back with pdftotext -bbox and as pixels:
# every character in its cell, every line there, no ink in a blank cell.
source "$(dirname "$0")/lib.bash"
TAVOX_PDF=${2:?usage: real_text_cells.sh TAVOX TAVOX-PDF}
command -v pdftotext >/dev/null || { echo "pdftotext (poppler-utils) is not installed"; exit 1; }

# The source and what it must show: control bytes as blanks, tabs at
# every eighth column, an ESC before a line end leaves the line end alone.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
listing = [
    "#include <stdio.h>",
    "/* it's `quoted' the old way */",
    "int main(void) {",
    "\tchar q = '\\'';\t/* a quote */",
    "\tputs(\"tab\\there\");",
    "\treturn q == '`';",
    "}",
    "echo 'single' \"double\" `date` $'x'",
    "a\rb a lone CR between",
    "BS\bhere DEL\x7fhere SOH\x01 US\x1f end",
    "\x1b[1mbold\x1b[0m plain",
    "ends in ESC\x1b",
    "the next line",
    "日本語の−と⌒のテスト−−⌒ab−c",
    "┌──┬──┐ 表 ⌒−⌒",
    "x\tｶﾀｶﾅ\tend",
]
def shown(line):
    line = "".join(" " if ord(ch) < 0x20 and ch != "\t" or ch == "\x7f" else ch for ch in line)
    return line.expandtabs(8)
def write(name, lines):
    with open("%s/%s.txt" % (work, name), "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(lines) + "\n")
write("listing", listing)
write("listing.grid", [shown(l) for l in listing])

# 100,001 lines; -c80 pages hold 70 short lines each.
japanese = "ab漢字cd −⌒かな %d ｶﾅ ┼─┼"
def line(n):
    return japanese % n if 9991 <= n <= 10010 or n >= 99995 else "line %d 'q' `g`" % n
big = [line(n) for n in range(1, 100002)]
write("big", big)
for page, first in ((143, 9941), (1429, 99961)):
    write("big.%d.grid" % page, [shown(l) for l in big[first - 1:first - 1 + 70]])
PY
iconv -f UTF-8 -t SHIFT_JIS "$WORK/listing.txt" >"$WORK/listing.sjis"
iconv -f UTF-8 -t SHIFT_JIS "$WORK/big.txt" >"$WORK/big.sjis"

RES=144
RULE_ROWS=

# page_cells NAME PDF PAGE GRID FIRSTLINE: page PAGE of the -c80 PDF shows GRID.
page_cells() {
  local name=$1 pdf=$2 page=$3 grid=$4 first=$5 out
  pdftotext -f "$page" -l "$page" -bbox "$pdf" "$WORK/$name.html"
  pdftoppm -f "$page" -l "$page" -gray -aa no -aaVector no -r "$RES" -singlefile "$pdf" "$WORK/$name"
  out=$(python3 "$ACCEPTANCE_DIR/cells.py" "$WORK/$name.html" "$WORK/$name.pgm" "$grid" 66 4 77 5 \
        "$RES" "$RULE_ROWS" 0 "$first" 2>&1) || fail "[$name] $(echo "$out" | sed '2,$s/^/    /')"
}

# The listing's UTF-8 is found by itself; the long file starts with 64 KiB
# of ASCII and needs the option. Shift-JIS is the default code.
for code in txt sjis; do
  bigoption=; [ "$code" = txt ] && bigoption=-utf8
  "$TAVOX_PDF" -c80 "$WORK/listing.$code" -o "$WORK/listing-$code.pdf" 2>"$WORK/listing-$code.msg" ||
    fail "[listing $code] no PDF: $(cat "$WORK/listing-$code.msg")"
  # BS, DEL, SOH, US, the lone CR and three ESCs.
  grep -q ": 8 characters not printable" "$WORK/listing-$code.msg" ||
    fail "[listing $code] the warning does not count the control bytes: $(cat "$WORK/listing-$code.msg")"
  page_cells "listing-$code" "$WORK/listing-$code.pdf" 1 "$WORK/listing.grid.txt" 1

  # shellcheck disable=SC2086
  "$TAVOX_PDF" -c80 $bigoption "$WORK/big.$code" -o "$WORK/big-$code.pdf" 2>"$WORK/big-$code.msg" ||
    fail "[big $code] no PDF: $(cat "$WORK/big-$code.msg")"
  pdfinfo "$WORK/big-$code.pdf" | grep -q '^Pages: *1429$' || fail "[big $code] not 1429 pages"
  page_cells "big-$code-143" "$WORK/big-$code.pdf" 143 "$WORK/big.143.grid.txt" 9941
  page_cells "big-$code-1429" "$WORK/big-$code.pdf" 1429 "$WORK/big.1429.grid.txt" 99961
done

finish
