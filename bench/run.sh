#!/usr/bin/env bash
# Benchmark: tavox against GNU enscript on the same generated input, in one
# run. Reports wall time, throughput and peak memory for 1, 10 and 100 MB of
# ASCII source-like text.  Usage: bench/run.sh [sizes in MB...]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WORKDIR="$ROOT/bench/work"
mkdir -p "$WORKDIR"

need=()
command -v enscript >/dev/null || need+=(enscript)
[ -x /usr/bin/time ] || need+=(time)
command -v paps >/dev/null || need+=(paps)
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq "${need[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOX_TESTS=OFF -DTAVOX_FRONTEND=OFF >/dev/null
ninja -C build-bench tavox >/dev/null
TAVOX="$ROOT/build-bench/tavox"

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 100)

# measure NAME INPUT CMD...: prints "seconds peak_kb" for one run.
measure() {
  local log="$WORKDIR/time.log"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$WORKDIR/stderr.log" || true
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" |
    awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  echo "$wall $rss"
}

report() {  # label size_mb seconds rss
  awk -v l="$1" -v mb="$2" -v s="$3" -v r="$4" \
    'BEGIN { t = (s > 0 ? mb / s : 0); printf "  %-28s %8.2f s %9.1f MB/s %8.1f MB peak\n", l, s, t, r / 1024 }'
}

printf 'tavox %s against %s\n' "$("$TAVOX" -x 2>&1 | head -1)" "$(enscript --version | head -1)"
for mb in "${sizes[@]}"; do
  input="$WORKDIR/ascii-${mb}MB.txt"
  [ -f "$input" ] || python3 bench/generate.py ascii "$mb" "$input"
  read -r ts tr < <(measure "$TAVOX" -c80 "$input")
  read -r es er < <(measure enscript -q -C -p "$WORKDIR/enscript.ps" "$input")
  echo "ASCII ${mb} MB:"
  report "tavox -c80" "$mb" "$ts" "$tr"
  report "enscript -q -C" "$mb" "$es" "$er"
  awk -v a="$ts" -v b="$es" 'BEGIN { if (a > 0) printf "  throughput ratio: %.1fx\n", b / a }'
done

if "$TAVOX" -utf8 /dev/null 2>&1 | grep -q "tavox for"; then
  echo "UTF-8 input not supported by this build; skipping the Japanese case"
else
  input="$WORKDIR/japanese-1MB.txt"
  [ -f "$input" ] || python3 bench/generate.py japanese 1 "$input"
  read -r ts tr < <(measure "$TAVOX" -utf8 -c80 "$input")
  read -r ps pr < <(measure paps --format=ps -o "$WORKDIR/paps.ps" "$input")
  echo "Japanese UTF-8 1 MB:"
  report "tavox -utf8 -c80" 1 "$ts" "$tr"
  report "paps" 1 "$ps" "$pr"
  awk -v a="$ts" -v b="$ps" 'BEGIN { if (a > 0) printf "  throughput ratio: %.1fx\n", b / a }'
fi
