#!/usr/bin/env bash
# The PDF writer's speed and memory, measured in pairs (bench/pairs.py),
# every side writing its PDF to a fresh file, on the same files: 250 and
# 2,500 pages of ASCII source-like text and of Japanese UTF-8 (-c80, 70
# lines a page), then one page and the first page's 500-page job:
#  - tavox-pdf (the PDF written directly) against the Ghostscript route
#    (tavox's PostScript rendered by Ghostscript, as tavox-pdf takes a
#    PostScript input);
#  - tavox-pdf against cups-filters' texttopdf run as CUPS runs it
#    (texttopdf 1 u t 1 '' FILE, CHARSET=utf-8), with IPA Mincho in the
#    charset file of a private CUPS_DATADIR so that it sets the Japanese
#    in a font of its own as tavox does (the system's charset files are
#    left alone).
# Usage: bench/pdf_direct.sh   PAIRS=n sets the pairs (5).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WORKDIR="$ROOT/bench/work"
PAIRS=${PAIRS:-5}
mkdir -p "$WORKDIR"
TEXTTOPDF=/usr/lib/cups/filter/texttopdf
[ -x "$TEXTTOPDF" ] || { echo "texttopdf (cups-filters) is not installed"; exit 1; }

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOX_TESTS=OFF -DTAVOX_FRONTEND=OFF >/dev/null
ninja -C build-bench tavox tavox-pdf >/dev/null
TAVOX=$ROOT/build-bench/tavox
TAVOX_PDF=$(find "$ROOT/build-bench" -name tavox-pdf -type f -perm -u+x | head -1)

# The inputs: every line short enough to take one display line.
python3 - "$WORKDIR" <<'PY'
import os, random, sys
work = sys.argv[1]
chars = ("日本語の文章を印刷するためのテキストです。漢字かなカタカナ、句読点も含みます。"
         "東京大阪名古屋横浜京都神戸福岡札幌仙台広島")
words = ["int", "return", "if", "else", "for", "while", "static", "const", "char", "buffer",
         "count", "index", "value", "(x)", "[i]", "{", "}", "/* note */"]
for pages in (1, 250, 500, 2500):
    rng = random.Random(4)
    for kind in ("ascii", "japanese"):
        path = os.path.join(work, "%s-%d.txt" % (kind, pages))
        if os.path.exists(path):
            continue
        with open(path, "w", encoding="utf-8") as out:
            for _ in range(pages * 70):
                if kind == "ascii":
                    line = "    " * rng.randrange(0, 3) + " ".join(rng.choice(words) for _ in range(rng.randrange(0, 10)))
                    out.write(line[:70] + "\n")
                else:
                    n = rng.randrange(0, 30)
                    out.write("".join(rng.choice(chars) for _ in range(n)) +
                              (" ascii %d" % rng.randrange(1000) if n % 3 == 0 else "") + "\n")
PY

# texttopdf's private data: its charset file for UTF-8 with the Japanese
# blocks in IPA Mincho (double width, half-width katakana single).
CUPSDATA="$WORKDIR/cupsdata"
mkdir -p "$CUPSDATA/charsets"
cat >"$CUPSDATA/charsets/pdf.utf-8" <<'CHARSET'
charset utf8
0000 04FF ltor single monospace monospace:bold monospace:oblique monospace:bold:oblique
3000 9FFF ltor double IPAMincho
FF00 FF60 ltor double IPAMincho
FF61 FF9F ltor single IPAMincho
FFA0 FFEF ltor double IPAMincho
CHARSET
TEXTTOPDF_RUN=(env CHARSET=utf-8 CUPS_DATADIR="$CUPSDATA" "$TEXTTOPDF" 1 u t 1 '')
# The Ghostscript route; the file is an argument of the shell, never inside the command text.
GS_ROUTE=(sh -c '"$1" -c80 "$3" | "$2" -o -' sh "$TAVOX" "$TAVOX_PDF")

for file in ascii-250 japanese-250; do
  printf '%-13s tavox-pdf %s pages, texttopdf %s pages\n' "$file" \
    "$("$TAVOX_PDF" -c80 "$WORKDIR/$file.txt" -o - 2>/dev/null | pdfinfo - | sed -n 's/^Pages: *//p')" \
    "$("${TEXTTOPDF_RUN[@]}" "$WORKDIR/$file.txt" 2>/dev/null | pdfinfo - | sed -n 's/^Pages: *//p')"
done

pairs() { python3 bench/pairs.py --pairs "$PAIRS" --work "$WORKDIR" --dest file "$@"; }
echo "Time B/A above 1 means A (tavox-pdf) is the faster."
for pages in 250 2500; do
  for kind in ascii japanese; do
    file="$WORKDIR/$kind-$pages.txt"
    mb=$(python3 -c "import os,sys; print(os.path.getsize(sys.argv[1]) / 1048576)" "$file")
    pairs --mb "$mb" --title "$kind, $pages pages: tavox-pdf against the Ghostscript route" \
      --a "tavox-pdf -c80" "$TAVOX_PDF" -c80 "$file" -o - \
      --b "tavox | Ghostscript" "${GS_ROUTE[@]}" "$file"
    pairs --mb "$mb" --title "$kind, $pages pages: tavox-pdf against texttopdf" \
      --a "tavox-pdf -c80" "$TAVOX_PDF" -c80 "$file" -o - \
      --b "texttopdf" "${TEXTTOPDF_RUN[@]}" "$file"
  done
done
for kind in ascii japanese; do
  pairs --title "$kind, one page: tavox-pdf against texttopdf" \
    --a "tavox-pdf -c80" "$TAVOX_PDF" -c80 "$WORKDIR/$kind-1.txt" -o - \
    --b "texttopdf" "${TEXTTOPDF_RUN[@]}" "$WORKDIR/$kind-1.txt"
done
