#!/usr/bin/env bash
# Regenerates docs/japanese-sample.png: a short Shift-JIS text (code, kanji,
# kana, half-width katakana, a ruled table) formatted with -c80 -k and
# rendered by Ghostscript with IPA Mincho standing in for the printer's
# Ryumin fonts, cropped to the printed part of the page.
#   tools/render-sample.sh [TAVOX_BINARY]   (default: build/tavox)
set -euo pipefail
cd "$(dirname "$0")/.."
TAVOX=${1:-build/tavox}
FONT=/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf
RES=130
[ -x "$TAVOX" ] || { echo "no tavox binary at $TAVOX (build it, or name it)" >&2; exit 1; }
TAVOX=$(realpath "$TAVOX")
[ -f "$FONT" ] || { echo "$FONT missing: apt-get install fonts-ipafont-mincho" >&2; exit 1; }
command -v gs >/dev/null || { echo "ghostscript (gs) is not installed" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavox-sample-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/cidfmap" <<MAP
/IPAMincho << /FileType /TrueType /Path ($FONT) /SubfontID 0 /CSI [(Japan1) 6] >> ;
/Ryumin-Light /IPAMincho ;
MAP

cat >"$tmp/sample.utf8" <<'TEXT'
tavox: plain text to PostScript, Japanese included.

    int main(void) { puts("こんにちは、世界"); return 0; }

日本語のテキストも、そのまま印刷できます。
漢字・ひらがな・カタカナ・ｶﾀｶﾅ（半角）と ASCII が混ざっても桁は揃います。

    ┌────┬──────┬────────┐
    │書式    │桁×行      │用紙            │
    ├────┼──────┼────────┤
    │-c80    │80×70      │縦、1 ページ    │
    │-c2     │80×130×2  │縦、2 ページ    │
    │-y2     │80×70×2   │横、左右別ページ│
    └────┴──────┴────────┘
TEXT
iconv -f UTF-8 -t SHIFT_JIS "$tmp/sample.utf8" >"$tmp/sample.txt"
# A fixed file date, so that the header (and the picture) stays the same.
TZ=UTC touch -d '2024-04-01 09:30:00' "$tmp/sample.txt"
(cd "$tmp" && TZ=UTC "$TAVOX" -c80 -k sample.txt) >"$tmp/sample.ps" 2>"$tmp/msg" ||
  { cat "$tmp/msg" >&2; exit 1; }

gs -I"$tmp" -dSAFER -dBATCH -dNOPAUSE -q -sPAPERSIZE=a4 -dFIXEDMEDIA \
  -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -dFirstPage=1 -dLastPage=1 -sDEVICE=ppmraw -r$RES -o "$tmp/page.ppm" "$tmp/sample.ps"

# Crop to the ink with a margin and write a PNG (zlib only, no imaging tools).
python3 - "$tmp/page.ppm" docs/japanese-sample.png $RES <<'PY'
import re, struct, sys, zlib
src, dst, res = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(src, "rb").read()
m = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+\d+\s", data)
w, h = int(m.group(1)), int(m.group(2))
px = data[m.end():]
rows = [px[r * 3 * w:(r + 1) * 3 * w] for r in range(h)]
white = b"\xff" * (3 * w)
inked = [r for r in range(h) if rows[r] != white]
cols = [c for c in range(w) if any(rows[r][3 * c] < 250 for r in inked[::2])]
margin = res // 6
top, bottom = max(inked[0] - margin, 0), min(inked[-1] + margin, h - 1)
left, right = max(cols[0] - margin, 0), min(cols[-1] + margin, w - 1)
raw = b"".join(b"\0" + rows[r][3 * left:3 * (right + 1)] for r in range(top, bottom + 1))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
dpm = round(res / 0.0254)
png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", right - left + 1, bottom - top + 1, 8, 2, 0, 0, 0))
       + chunk(b"pHYs", struct.pack(">IIB", dpm, dpm, 1))
       + chunk(b"IDAT", zlib.compress(raw, 9))
       + chunk(b"IEND", b""))
open(dst, "wb").write(png)
print("wrote %s: %dx%d pixels at %d dpi" % (dst, right - left + 1, bottom - top + 1, res))
PY
