#!/usr/bin/env bash
# The PDF writer keeps no page once it is written: tavox-pdf's peak memory
# (the kernel's count of the process's largest resident set) for 2,500
# pages is within 2 MB of its peak for 10, ASCII and Japanese alike (the
# Japanese font's subset, made at the end from the glyphs used, aside: the
# same glyphs in both).
# Usage: memory.sh TAVOX_PDF
set -euo pipefail
TAVOX_PDF=$1
[ -x /usr/bin/time ] || { echo "/usr/bin/time (time) is not installed"; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-memory-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

python3 - "$WORK" <<'PY'
import os, sys
work = sys.argv[1]
kana = "日本語の文章を印刷するためのテキストです。漢字かなカタカナ"
for pages in (10, 2500):
    with open(os.path.join(work, "ascii-%d.txt" % pages), "w") as a, \
         open(os.path.join(work, "japanese-%d.txt" % pages), "w", encoding="utf-8") as j:
        for i in range(pages * 70):
            a.write("int f%d(int a) { return a * %d; } /* a line of code */\n" % (i, i))
            j.write("%d行目 %s ﾊﾝｶｸ\n" % (i, kana[i % 7:i % 7 + 20]))
PY

failures=0
for kind in ascii japanese; do
  peaks=()
  for pages in 10 2500; do
    /usr/bin/time -f %M -o "$WORK/peak" "$TAVOX_PDF" -c80 "$WORK/$kind-$pages.txt" -o "$WORK/out.pdf" 2>/dev/null
    [ "$(pdfinfo "$WORK/out.pdf" | sed -n 's/^Pages: *//p')" = "$pages" ] ||
      { echo "FAIL: [$kind] $pages pages asked, $(pdfinfo "$WORK/out.pdf" | sed -n 's/^Pages: *//p') written"; failures=$((failures + 1)); }
    peaks+=("$(cat "$WORK/peak")")
  done
  echo "$kind: peak ${peaks[0]} KB for 10 pages, ${peaks[1]} KB for 2,500"
  if [ $((peaks[1] - peaks[0])) -gt 2048 ]; then
    echo "FAIL: [$kind] the peak grew by $((peaks[1] - peaks[0])) KB"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo ok
