#!/usr/bin/env bash
# The logo (-b) and the table of contents (-m) on paper.
#  - A 3-page file with an XBM logo, in a portrait, a wide landscape and the
#    left/right format: every page shows the picture, pixel for pixel and the
#    right way up, at its lower right corner, and nothing where no page is.
#  - Several files with -m and the logo: the contents pages follow the files'
#    pages (which the trailer alone counts); they list every file name with
#    the number printed at the foot of the file's first page, under the
#    Japanese heading; the files' pages carry the logo, the contents pages not.
source "$(dirname "$0")/lib.bash"
TAVOX=$(realpath "$1")
command -v pdftotext >/dev/null || { echo "pdftotext (poppler-utils) is not installed"; exit 1; }
A4=(-sPAPERSIZE=a4 -dFIXEDMEDIA)

cat >"$WORK/logo.py" <<'PY'
# logo.py write XBM | logo.py check PGM:SPOTS...
# The picture: 44 x 40 pixels, not a whole number of bytes wide, with a block
# at its top left whose edges fall inside bytes, a frame and a diagonal, so
# that a mirrored, turned or bit-reversed picture does not match.
import re, sys

W, H = 44, 40
PAGE_W, PAGE_H = 595, 842              # A4 portrait, 72 pixels per inch

def black(x, y):
    return (x < 19 and y < 13) or x in (0, 1, W - 2, W - 1) or y in (0, 1, H - 2, H - 1) or x == y

if sys.argv[1] == "write":
    per_row = (W + 7) // 8
    values = []
    for y in range(H):
        for b in range(per_row):
            values.append(sum(1 << i for i in range(8) if b * 8 + i < W and black(b * 8 + i, y)))
    with open(sys.argv[2], "w") as out:
        out.write("#define logo_width %d\n#define logo_height %d\n" % (W, H))
        out.write("static unsigned char logo_bits[] = {\n")
        for i in range(0, len(values), 12):
            out.write("   " + ", ".join("0x%02x" % v for v in values[i:i + 12]) + ",\n")
        out.write("};\n")
    sys.exit(0)

# Where the picture's lower-left corner lies, and whether the sheet is turned:
# 24 points from the right edge and the foot of the page; a landscape sheet is
# turned a quarter to the left, its long side 842 points, halves of 421.
SPOTS = {
    "page": (PAGE_W - W - 24, False),
    "wide": (PAGE_H - W - 24, True),
    "left": (PAGE_H // 2 - W - 24, True),
    "right": (PAGE_H - W - 24, True),
}

def load(path):
    data = open(path, "rb").read()
    head = re.match(rb"P5\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+\d+\s", data)
    return int(head.group(1)), data[head.end():]

def device(spot, x, y):
    """Pixel of the sheet at the point (x, y) of the spot's page coordinates."""
    x0, turned = SPOTS[spot]
    px, py = x0 + x, 24 + y
    if turned:
        px, py = PAGE_W - py, px
    return int(px), int(PAGE_H - py)

errors = []
for arg in sys.argv[2:]:
    path, spots = arg.split(":")
    width, px = load(path)
    dark = lambda c, r: px[r * width + c] < 128
    for spot in spots.split(","):
        wanted = not spot.startswith("!")
        spot = spot.lstrip("!")
        wrong = 0
        for v in range(H):
            for u in range(W):
                c, r = device(spot, u + 0.5, H - v - 0.5)
                wrong += dark(c, r) != (wanted and black(u, v))
        # A margin of 6 points around the picture stays blank.
        ring = 0
        for u in range(-6, W + 6):
            for v in range(-6, H + 6):
                if not (0 <= u < W and 0 <= v < H):
                    ring += dark(*device(spot, u + 0.5, H - v - 0.5))
        if wrong or ring:
            what = "logo" if wanted else "no logo"
            errors.append("%s: %s expected at the %s spot: %d of %d pixels differ, %d dark around it"
                          % (path.rsplit("/", 1)[-1], what, spot, wrong, W * H, ring))
for e in errors:
    print(e)
sys.exit(1 if errors else 0)
PY
python3 "$WORK/logo.py" write "$WORK/logo.xbm"

# render_pages DOC -> DOC-1.pgm, DOC-2.pgm, ... at 72 dpi on A4
render_pages() {
  "${GS[@]}" "${A4[@]}" -sDEVICE=pgmraw -r72 -o "$1-%d.pgm" "$1" >/dev/null 2>&1 ||
    fail "$1: gs could not render it to pixels"
}

# reported_pages MSG NAME: the page count the formatter reported for a file
reported_pages() { awk -F'\t' -v name="$2" '$1 == name && $NF ~ /^[0-9]+ page$/ { print $NF + 0 }' "$1"; }

# --- The logo on every page of a 3-page file -------------------------------

# Three pages of 100 lines and of 70 (the last 15 lines are more than a page
# may take beyond its length, the last 5 are not).
for i in $(seq 1 215); do echo "line $i of a file that fills three pages"; done >"$WORK/three.txt"

# options | the logo spots of a sheet, by how many pages it holds (1 or 2)
formats=(
  "          | page       | page"
  "-y1       | wide       | wide"
  "-y2       | left,!right | left,right"
)
for row in "${formats[@]}"; do
  IFS='|' read -r opts one two <<<"$row"
  # shellcheck disable=SC2229  # trims each field, read into the variable it names
  for field in opts one two; do read -r "$field" <<<"${!field}"; done
  doc="$WORK/three$opts.ps"
  # shellcheck disable=SC2086
  "$TAVOX" $opts -b"$WORK/logo.xbm" "$WORK/three.txt" >"$doc" 2>"$WORK/msg"
  pages=$(reported_pages "$WORK/msg" three.txt)
  [ -n "$pages" ] || { fail "[$opts] no page count reported: $(cat "$WORK/msg")"; continue; }
  [ "$pages" = 3 ] || fail "[$opts] three.txt printed on $pages pages, expected 3"
  per_sheet=1; [ "$opts" = -y2 ] && per_sheet=2
  sheets=$(( (pages + per_sheet - 1) / per_sheet ))
  render_ok "$doc" "$sheets"
  render_pages "$doc"
  checks=()
  for s in $(seq 1 "$sheets"); do
    on_sheet=$(( pages - (s - 1) * per_sheet )); [ "$on_sheet" -gt "$per_sheet" ] && on_sheet=$per_sheet
    if [ "$on_sheet" = 1 ]; then checks+=("$doc-$s.pgm:$one"); else checks+=("$doc-$s.pgm:$two"); fi
  done
  out=$(python3 "$WORK/logo.py" check "${checks[@]}" 2>&1) || fail "[-b $opts] $out"
done

# --- The table of contents over several files, with the logo ---------------

mkdir -p "$WORK/m"
for i in $(seq 1 130); do echo "alpha $i"; done >"$WORK/m/alpha.txt"
for i in $(seq 1 40); do echo "notes $i"; done >"$WORK/m/notes(1).txt"
printf 'just one line\n' >"$WORK/m/z.txt"
names=(alpha.txt "notes(1).txt" z.txt)
doc="$WORK/contents.ps"
(cd "$WORK/m" && "$TAVOX" -m -b"$WORK/logo.xbm" "${names[@]}") >"$doc" 2>"$WORK/msg"

total=0
declare -A first_page
for name in "${names[@]}"; do
  n=$(reported_pages "$WORK/msg" "$name")
  [ -n "$n" ] || { fail "[-m] no page count for $name: $(cat "$WORK/msg")"; n=0; }
  first_page[$name]=$((total + 1))
  total=$((total + n))
done
contents=$(sed -n 's/^Table of contents \([0-9]*\) page\.$/\1/p' "$WORK/msg")
if [ -z "$contents" ] || [ "$contents" -lt 1 ]; then
  fail "[-m] no contents page reported: $(cat "$WORK/msg")"
  contents=0
fi
[ "$(trailer_pages "$doc")" = "$total" ] || fail "[-m] trailer says $(trailer_pages "$doc"), expected the files' $total"
render_ok "$doc" $((total + contents))

"${GS[@]}" "${A4[@]}" -sDEVICE=pdfwrite -o "$doc.pdf" "$doc" >/dev/null 2>&1
# Each file page shows its number at its foot.
for p in $(seq 1 "$total"); do
  foot=$(pdftotext -f "$p" -l "$p" -layout "$doc.pdf" - | grep -v '^[[:space:]]*$' | tail -1 | tr -d ' \f')
  [ "$foot" = "$p" ] || fail "[-m] page $p shows '$foot' at its foot"
done
# The contents: the heading, and each file with its first page.
pdftotext -f $((total + 1)) -l $((total + contents)) -layout "$doc.pdf" "$WORK/contents.txt"
grep -q '目 *次' "$WORK/contents.txt" || fail "[-m] no heading 目次 on the contents page: $(head -3 "$WORK/contents.txt")"
for name in "${names[@]}"; do
  pattern="^ *$(printf '%s' "$name" | sed 's/[].[*^$\\]/\\&/g')\.\.\.*  *${first_page[$name]}\$"
  grep -q "$pattern" "$WORK/contents.txt" ||
    fail "[-m] no entry '$name ... ${first_page[$name]}' in the contents: $(grep -v '^ *$' "$WORK/contents.txt" | tr '\n' '|')"
done
# The logo on the files' pages, not on the contents pages.
render_pages "$doc"
checks=()
for p in $(seq 1 $((total + contents))); do
  if [ "$p" -le "$total" ]; then checks+=("$doc-$p.pgm:page"); else checks+=("$doc-$p.pgm:!page"); fi
done
out=$(python3 "$WORK/logo.py" check "${checks[@]}" 2>&1) || fail "[-m -b] $out"

finish
