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

cat >"$WORK/cells.py" <<'PY'
# cells.py BBOX PGM EXPECTED XORIGIN DIVISOR LINES NUMBERWIDTH RES RULEROWS RULED
# Checks one rendered A4 page against the text it must show.
import html, re, sys

bbox, pgm, expected, xorig, div, lines, lnw, res, rule_rows, ruled = sys.argv[1:]
xorig, div, lines, lnw, res = float(xorig), int(div), int(lines), int(lnw), int(res)
rule_rows = {int(n) for n in rule_rows.split(",") if n}
ruled = ruled == "1"
W, H = 595.0, 842.0
s = 4.0 / div                          # points per unit of the page body
pitch = 0.9 * H / lines                # line pitch in points
f = res / 72.0                         # pixels per point
errors = []

def baseline(k):                       # display line k, in points from the bottom
    return 0.95 * H - pitch * (k + 3)

def xpos(c):                           # column c of the line, line number included
    return xorig + s * 6 * c

def width(ch):
    o = ord(ch)
    return 1 if o < 0x80 or 0xFF61 <= o <= 0xFF9F else 2

# The expected grid: line -> {column: character}; "　" and " " are blank.
grid = {}
for n, text in enumerate(open(expected, encoding="utf-8").read().splitlines()):
    row = ("%4d " % (n + 1) if lnw else "") + text
    cells, c = {}, 0
    for ch in row:
        cells[c] = ch
        c += width(ch)
    grid[n] = (cells, c)

# Text: every word pdftotext finds lies on the grid and spells the grid.
doc = open(bbox, encoding="utf-8").read()
pages = doc.count("<page ")
if pages != 1:
    errors.append("%d pages of text, expected 1" % pages)
covered = set()
for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', doc):
    x0, y0, x1, y1 = map(float, m.groups()[:4])
    word = html.unescape(m.group(5))
    kf = (y1 - 0.25 * (y1 - y0) - (H - baseline(0))) / pitch
    k = round(kf)
    if k < 0:
        continue                       # the page header
    cf = (x0 - xorig) / (6 * s)
    c = round(cf)
    if abs(kf - k) > 0.3 or abs(cf - c) > 0.1:
        errors.append("%r off the character grid (line %.2f, column %.2f)" % (word, kf + 1, cf))
        continue
    cells = grid.get(k, ({}, 0))[0]
    for ch in word:
        want = cells.get(c)
        if want != ch and not (ch in " 　" and want in (" ", "　", None)):
            errors.append("line %d column %d: %r on paper, expected %r" % (k + 1, c - lnw, ch, want))
        covered.add((k, c))
        c += width(ch)
for k, (cells, _) in grid.items():
    for c, ch in cells.items():
        if ch not in " 　" and (k, c) not in covered:
            errors.append("line %d column %d: %r missing from the text on paper" % (k + 1, c - lnw, ch))

# Pixels.
data = open(pgm, "rb").read()
head = re.match(rb"P5\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+\d+\s", data)
pw, ph = int(head.group(1)), int(head.group(2))
px = data[head.end():]

def ink(xa, xb, ya, yb):
    """Dark pixels inside the box [xa,xb] x [ya,yb] of page points."""
    n = 0
    for r in range(int((H - yb) * f + 0.5), int((H - ya) * f + 0.5)):
        line = px[r * pw:(r + 1) * pw]
        n += sum(1 for v in line[int(xa * f + 0.5):int(xb * f + 0.5)] if v < 128)
    return n

for k, (cells, end) in grid.items():
    b = baseline(k)
    stroke_row = ruled and (k + 1) in rule_rows
    for c, ch in list(cells.items()) + [(c, " ") for c in range(end, lnw + 60)]:
        x = xpos(c)
        if ch in " 　":
            if stroke_row and ch == "　":
                continue               # the stroke runs through these blanks
            for half in range(width(ch)):
                if ink(x + s * (6 * half + 1), x + s * (6 * half + 5), b + s * 0.5, b + s * 7):
                    errors.append("line %d column %d: ink in a blank cell" % (k + 1, c + half - lnw))
        else:
            glyph = 6 if ord(ch) < 0x80 else 5 if width(ch) == 1 else 10
            if not ink(x + s * 0.3, x + s * (glyph - 0.3), b - s, b + s * 8):
                errors.append("line %d column %d: no ink for %r" % (k + 1, c - lnw, ch))

# The rules: the run of box-drawing characters of each rule row.
for k, (cells, end) in grid.items():
    if k + 1 not in rule_rows:
        continue
    cols = sorted(c for c, ch in cells.items() if 0x2500 <= ord(ch) <= 0x257F or ch == "　")
    first, last = cols[0], cols[-1]
    b = baseline(k)
    band = (b + s * 2.5, b + s * 5)
    if ruled:
        # One unbroken stroke from the end of the first glyph to the last one.
        x, stop = xpos(first) + s * 10, xpos(last)
        gaps = [px for px in range(int(x * f + 0.5), int(stop * f + 0.5))
                if not ink(px / f, (px + 1) / f, *band)]
        if gaps:
            errors.append("line %d: rule broken at %d pixel columns" % (k + 1, len(gaps)))
    else:
        # The 2-unit gap after each glyph but the last stays blank.
        for c in range(first, last, 2):
            if ink(xpos(c) + s * 10.3, xpos(c) + s * 11.7, *band):
                errors.append("line %d column %d: ink between box-drawing glyphs without -k" % (k + 1, c - lnw))

for e in errors[:12]:
    print(e)
if len(errors) > 12:
    print("... and %d more" % (len(errors) - 12))
sys.exit(1 if errors else 0)
PY

# check DOC EXPECTED XORIGIN DIVISOR LINES NUMBERWIDTH RULED -> failures on stdout, status
check() {
  local doc=$1
  "${GS[@]}" "${A4[@]}" -sDEVICE=pdfwrite -o "$doc.pdf" "$doc" >/dev/null 2>&1
  pdftotext -bbox "$doc.pdf" "$doc.html"
  "${GS[@]}" "${A4[@]}" -sDEVICE=pgmraw -r$RES -o "$doc.pgm" "$doc" >/dev/null 2>&1
  python3 "$WORK/cells.py" "$doc.html" "$doc.pgm" "${@:2:5}" "$RES" "$RULE_ROWS" "$7" 2>&1
}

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
  doc="$WORK/$name.ps"
  # shellcheck disable=SC2086
  "$TAVOX" $opts "$WORK/$input.txt" >"$doc" 2>"$WORK/$name.msg"
  grep -q "$input.txt.*1 page" "$WORK/$name.msg" || fail "[$name] $(cat "$WORK/$name.msg")"
  render_ok "$doc" 1

  ruled=0
  cp "$WORK/$input.source" "$WORK/$name.expected"
  case " $opts " in
    *" -k "*)
      ruled=1
      for n in "${!RULED[@]}"; do sed -i "${n}s/.*/${RULED[$n]}/" "$WORK/$name.expected"; done
      ;;
  esac
  out=$(check "$doc" "$WORK/$name.expected" "$xorig" "$div" "$lines" "$lnw" "$ruled") ||
    fail "[$name] $(echo "$out" | sed '2,$s/^/    /')"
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
