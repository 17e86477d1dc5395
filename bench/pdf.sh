#!/usr/bin/env bash
# PDF benchmark, measured in pairs (bench/pairs.py), both sides writing the
# PDF to a fresh file:
#  - 1 MB of Japanese text in UTF-8: tavox-pdf -utf8 -c80 against
#    paps FILE | ps2pdf;
#  - 1 MB of ASCII source-like text: tavox-pdf -c80 against
#    enscript -q -C -p - FILE | ps2pdf.
# Usage: bench/pdf.sh   PAIRS=n sets the pairs (5).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WORKDIR="$ROOT/bench/work"
PAIRS=${PAIRS:-5}
mkdir -p "$WORKDIR"

# The peers and the tools, installed when missing: command:package.
missing=()
for tool in enscript:enscript paps:paps ps2pdf:ghostscript pdfinfo:poppler-utils; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=(); [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOX_TESTS=OFF -DTAVOX_FRONTEND=OFF >/dev/null
ninja -C build-bench tavox-pdf >/dev/null
TAVOX_PDF=$(find "$ROOT/build-bench" -name tavox-pdf -type f -perm -u+x | head -1)

japanese="$WORKDIR/japanese-1MB.txt"
[ -f "$japanese" ] || python3 bench/generate.py japanese 1 "$japanese"
ascii="$WORKDIR/ascii-1MB.txt"
[ -f "$ascii" ] || python3 bench/generate.py ascii 1 "$ascii"

# paps writes its document to standard output; from 0.7 on it asks for
# --format and -o, before that it knows neither. The peers' pipelines take
# the file as an argument of the shell, never inside the command text.
PAPS='paps "$1"'
paps --help 2>&1 | grep -q -- '--format' && PAPS='paps --format=ps -o /dev/stdout "$1"'
PAPS_PDF=(sh -c "$PAPS | ps2pdf - -" sh)
ENSCRIPT_PDF=(sh -c 'enscript -q -C -p - "$1" | ps2pdf - -' sh)

# Every side is seen to make a PDF of the pages before it is timed.
"$TAVOX_PDF" -utf8 -c80 "$japanese" -o "$WORKDIR/tavox-japanese.pdf" 2>/dev/null
"${PAPS_PDF[@]}" "$japanese" >"$WORKDIR/paps.pdf" 2>/dev/null
"$TAVOX_PDF" -c80 "$ascii" -o "$WORKDIR/tavox-ascii.pdf" 2>/dev/null
"${ENSCRIPT_PDF[@]}" "$ascii" >"$WORKDIR/enscript.pdf" 2>/dev/null
for pdf in tavox-japanese paps tavox-ascii enscript; do
  printf '%-15s %s pages\n' "$pdf" "$(pdfinfo "$WORKDIR/$pdf.pdf" | sed -n 's/^Pages: *//p')"
  rm -f "$WORKDIR/$pdf.pdf"
done

pairs() { python3 bench/pairs.py --pairs "$PAIRS" --work "$WORKDIR" --dest file "$@"; }
echo "Time B/A above 1 means A is the faster."
pairs --mb 1 --title "PDF of Japanese UTF-8 1 MB" \
  --a "tavox-pdf -utf8 -c80" "$TAVOX_PDF" -utf8 -c80 "$japanese" -o - \
  --b "paps | ps2pdf" "${PAPS_PDF[@]}" "$japanese"
pairs --mb 1 --title "PDF of ASCII 1 MB" \
  --a "tavox-pdf -c80" "$TAVOX_PDF" -c80 "$ascii" -o - \
  --b "enscript -q -C | ps2pdf" "${ENSCRIPT_PDF[@]}" "$ascii"
