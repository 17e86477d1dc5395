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
# line of what JIS X 0208 lacks (é, an emoji, U+00A5) and of bytes that are
# not UTF-8 (a lone 0xFF, a sequence cut short by the blank after it).
{
  cat "$SOURCE"
  printf '\xef\xbd\x9e\xe2\x88\xa5\xef\xbf\xa0\xef\xbf\xa1\xef\xbf\xa2\xef\xbc\x8d \xe5\x85\xa8\xe8\xa7\x92\n'
  printf 'caf\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa5 \xff \xe6\x97 end\n'
} >"$WORK/in/windows.txt"
{
  cat "$SOURCE"
  printf '〜‖¢£¬− 全角\n'
  printf 'caf〓 〓 〓 ? ?? end\n'
} >"$WORK/windows.expected"

# The rows of the table's horizontal rules and how they read with -k (see
# japanese.sh): the stroke runs through the middle of each rule.
RULE_ROWS=6,8,10
declare -A RULED=([6]="┌　┌　┐" [8]="├　│　┤" [10]="└　└　┘")

A4=(-sPAPERSIZE=a4 -dFIXEDMEDIA)
RES=144

cat >"$WORK/grid.py" <<'PY'
# grid.py WORDS PGM EXPECTED XORIGIN DIVISOR LINES NUMBERWIDTH RES RULEROWS RULED
# One rendered A4 page against the text it must show, cell by cell.
import html, re, sys

words, pgm, expected, xorig, div, lines, lnw, res, rule_rows, ruled = sys.argv[1:]
xorig, div, lines, lnw, res = float(xorig), int(div), int(lines), int(lnw), int(res)
rule_rows = {int(n) for n in rule_rows.split(",") if n}
ruled = ruled == "1"
W, H = 595.0, 842.0
s = 4.0 / div                          # points per unit of the page body
pitch = 0.9 * H / lines                # line pitch in points
f = res / 72.0                         # pixels per point
errors = []

# The font may give back either code point of a character that has two.
SAME = {"～": "〜", "∥": "‖", "－": "−", "￠": "¢", "￡": "£", "￢": "¬"}
def same(ch):
    return SAME.get(ch, ch)

def baseline(k):
    return 0.95 * H - pitch * (k + 3)

def xpos(c):
    return xorig + s * 6 * c

def width(ch):
    o = ord(ch)
    return 1 if o < 0x80 or 0xFF61 <= o <= 0xFF9F else 2

grid = {}
for n, text in enumerate(open(expected, encoding="utf-8").read().splitlines()):
    row = ("%4d " % (n + 1) if lnw else "") + text
    cells, c = {}, 0
    for ch in row:
        cells[c] = same(ch)
        c += width(ch)
    grid[n] = (cells, c)

doc = open(words, encoding="utf-8").read()
if doc.count("<page ") != 1:
    errors.append("%d pages of text, expected 1" % doc.count("<page "))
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
        if same(ch) != want and not (ch in " 　" and want in (" ", "　", None)):
            errors.append("line %d column %d: %r on paper, expected %r" % (k + 1, c - lnw, ch, want))
        covered.add((k, c))
        c += width(ch)
for k, (cells, _) in grid.items():
    for c, ch in cells.items():
        if ch not in " 　" and (k, c) not in covered:
            errors.append("line %d column %d: %r missing from the text on paper" % (k + 1, c - lnw, ch))

data = open(pgm, "rb").read()
head = re.match(rb"P5\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+\d+\s", data)
pw = int(head.group(1))
px = data[head.end():]

def ink(xa, xb, ya, yb):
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
                continue
            for half in range(width(ch)):
                if ink(x + s * (6 * half + 1), x + s * (6 * half + 5), b + s * 0.5, b + s * 7):
                    errors.append("line %d column %d: ink in a blank cell" % (k + 1, c + half - lnw))
        else:
            glyph = 6 if ord(ch) < 0x80 else 5 if width(ch) == 1 else 10
            if not ink(x + s * 0.3, x + s * (glyph - 0.3), b - s, b + s * 8):
                errors.append("line %d column %d: no ink for %r" % (k + 1, c - lnw, ch))

if ruled:
    for k, (cells, end) in grid.items():
        if k + 1 not in rule_rows:
            continue
        cols = sorted(c for c, ch in cells.items() if 0x2500 <= ord(ch) <= 0x257F or ch == "　")
        b = baseline(k)
        x, stop = xpos(cols[0]) + s * 10, xpos(cols[-1])
        gaps = [p for p in range(int(x * f + 0.5), int(stop * f + 0.5))
                if not ink(p / f, (p + 1) / f, b + s * 2.5, b + s * 5)]
        if gaps:
            errors.append("line %d: rule broken at %d pixel columns" % (k + 1, len(gaps)))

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
  python3 "$WORK/grid.py" "$doc.html" "$doc.pgm" "${@:2:5}" "$RES" "$RULE_ROWS" "$7" 2>&1
}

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
  doc="$WORK/$name.ps"
  # shellcheck disable=SC2086
  "$TAVOX" $opts "$WORK/in/$input.txt" >"$doc" 2>"$WORK/$name.msg"
  grep -q "$input.txt.*1 page" "$WORK/$name.msg" || fail "[$name] $(cat "$WORK/$name.msg")"
  render_ok "$doc" 1

  ruled=0
  cp "$WORK/$input.expected" "$WORK/$name.grid"
  case " $opts " in
    *" -k "*)
      ruled=1
      for n in "${!RULED[@]}"; do sed -i "${n}s/.*/${RULED[$n]}/" "$WORK/$name.grid"; done
      ;;
  esac
  out=$(check "$doc" "$WORK/$name.grid" "$xorig" "$div" "$lines" "$lnw" $ruled) ||
    fail "[$name] $(echo "$out" | sed '2,$s/^/    /')"
done

# The check sees UTF-8 read as Shift-JIS for what it is.
"$TAVOX" -c80 "$WORK/in/bom-crlf.txt" >"$WORK/as-sjis.ps" 2>/dev/null
if check "$WORK/as-sjis.ps" "$WORK/bom-crlf.expected" 66 4 77 5 0 >/dev/null; then
  fail "UTF-8 printed as Shift-JIS passes the check"
fi

finish
