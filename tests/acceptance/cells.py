#!/usr/bin/env python3
# cells.py BBOX PGM EXPECTED XORIGIN DIVISOR LINES NUMBERWIDTH RES RULEROWS RULED [FIRSTLINE]
# Checks one rendered A4 page against the text it must show; EXPECTED holds
# the page's lines, the first of them numbered FIRSTLINE (1 unless given).
import html, re, sys

bbox, pgm, expected, xorig, div, lines, lnw, res, rule_rows, ruled = sys.argv[1:11]
first_line = int(sys.argv[11]) if len(sys.argv) > 11 else 1
xorig, div, lines, lnw, res = float(xorig), int(div), int(lines), int(lnw), int(res)
rule_rows = {int(n) for n in rule_rows.split(",") if n}
ruled = ruled == "1"
W, H = 595.0, 842.0
s = 4.0 / div                          # points per unit of the page body
pitch = 0.9 * H / lines                # line pitch in points
f = res / 72.0                         # pixels per point
errors = []

# The font may give back either code point of a character that has two.
SAME = {"～": "〜", "∥": "‖", "－": "−", "￠": "¢", "￡": "£", "￢": "¬", "￥": "¥", "￣": "‾"}
# Glyphs drawn at the top of their cell, above the box that the others ink.
HIGH = {"⌒", "￣", "‾"}
def same(ch):
    return SAME.get(ch, ch)

def baseline(k):                       # display line k, in points from the bottom
    return 0.95 * H - pitch * (k + 3)

def xpos(c):                           # column c of the line, line number included
    return xorig + s * 6 * c

# Characters beyond JIS X 0208 that the tests print in one column (the
# font's proportional Latin); every other non-ASCII character takes two.
NARROW = set("éèïüöäçñ©")

def width(ch):
    o = ord(ch)
    return 1 if o < 0x80 or 0xFF61 <= o <= 0xFF9F or ch in NARROW else 2

# The expected grid: line -> {column: character}; "　" and " " are blank.
grid = {}
for n, text in enumerate(open(expected, encoding="utf-8").read().splitlines()):
    row = ("%4d " % (first_line + n) if lnw else "") + text
    cells, c = {}, 0
    for ch in row:
        cells[c] = same(ch)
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
        if same(ch) != want and not (ch in " 　" and want in (" ", "　", None)):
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
            top = 9.5 if ch in HIGH else 8
            if not ink(x + s * 0.3, x + s * (glyph - 0.3), b - s, b + s * top):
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
