#!/usr/bin/env bash
# Benchmark, in one run:
#  - ASCII source-like text of 1, 10 and 100 MB: tavox -c80 against GNU
#    enscript on the same file;
#  - about 1 MB of Japanese text in UTF-8: tavox -utf8 -c80 against paps on
#    the same file, and tavox again on 10 MB to show that its memory stays flat.
# Reports wall time, throughput and peak memory.  Usage: bench/run.sh [ASCII sizes in MB...]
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
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq "${need[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOX_TESTS=OFF -DTAVOX_FRONTEND=OFF >/dev/null
ninja -C build-bench tavox >/dev/null
TAVOX="$ROOT/build-bench/tavox"

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 100)

# measure RUNS CMD...: prints "seconds peak_kb". The time is the best of RUNS
# runs, taken with the shell's microsecond clock (the runs of tavox on 1 MB
# last milliseconds); the peak memory comes from one more run under time -v.
# Output goes to /dev/null unless the command names a file of its own.
measure() {
  local runs=$1 best="" start end k
  shift
  for ((k = 0; k < runs; k++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>"$WORKDIR/stderr.log" || true
    end=$EPOCHREALTIME
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { d = e - s; print (b == "" || d < b) ? d : b }')
  done
  local log="$WORKDIR/time.log"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$WORKDIR/stderr.log" || true
  echo "$best $(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")"
}

report() {  # label size_mb seconds rss
  awk -v l="$1" -v mb="$2" -v s="$3" -v r="$4" \
    'BEGIN { t = (s > 0 ? mb / s : 0); printf "  %-28s %9.4f s %9.1f MB/s %8.1f MB peak\n", l, s, t, r / 1024 }'
}

ratio() {  # seconds_of_tavox seconds_of_other
  awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "  throughput ratio: %.1fx\n", b / a }'
}

# The size of a file in MB.
megabytes() { awk -v n="$(stat -c %s "$1")" 'BEGIN { printf "%.3f", n / 1048576 }'; }

printf 'tavox %s against %s and paps\n' "$("$TAVOX" -x 2>&1 | head -1)" "$(enscript --version | head -1)"
for mb in "${sizes[@]}"; do
  input="$WORKDIR/ascii-${mb}MB.txt"
  [ -f "$input" ] || python3 bench/generate.py ascii "$mb" "$input"
  read -r ts tr < <(measure 1 "$TAVOX" -c80 "$input")
  read -r es er < <(measure 1 enscript -q -C -p "$WORKDIR/enscript.ps" "$input")
  echo "ASCII ${mb} MB:"
  report "tavox -c80" "$mb" "$ts" "$tr"
  report "enscript -q -C" "$mb" "$es" "$er"
  ratio "$ts" "$es"
done

# paps writes its document to standard output; from 0.7 on it asks for
# --format and -o, before that it knows neither.
PAPS=(paps)
paps --help 2>&1 | grep -q -- '--format' && PAPS=(paps --format=ps -o /dev/stdout)

japanese="$WORKDIR/japanese-1MB.txt"
[ -f "$japanese" ] || python3 bench/generate.py japanese 1 "$japanese"
japanese10="$WORKDIR/japanese-10MB.txt"
[ -f "$japanese10" ] || python3 bench/generate.py japanese 10 "$japanese10"
mb=$(megabytes "$japanese")
mb10=$(megabytes "$japanese10")

# Both documents are made once to a file, to see that they are PostScript.
"$TAVOX" -utf8 -c80 "$japanese" >"$WORKDIR/tavox-japanese.ps" 2>"$WORKDIR/tavox-japanese.msg"
"${PAPS[@]}" "$japanese" >"$WORKDIR/paps.ps" 2>"$WORKDIR/paps.msg"
for doc in "$WORKDIR/tavox-japanese.ps" "$WORKDIR/paps.ps"; do
  head -c 4 "$doc" | grep -q '^%!PS' || { echo "$doc is not a PostScript document"; exit 1; }
done

# Start-up: each program on a one-line text. A millisecond or two of
# loading weighs on the few milliseconds tavox takes for 1 MB.
printf '\xe6\x97\xa5\xe6\x9c\xac\n' >"$WORKDIR/one-line.txt"
read -r t0 _ < <(measure 20 "$TAVOX" -utf8 -c80 "$WORKDIR/one-line.txt")
read -r p0 _ < <(measure 3 "${PAPS[@]}" "$WORKDIR/one-line.txt")

read -r ts tr < <(measure 20 "$TAVOX" -utf8 -c80 "$japanese")
read -r ps pr < <(measure 3 "${PAPS[@]}" "$japanese")
read -r t10 r10 < <(measure 3 "$TAVOX" -utf8 -c80 "$japanese10")
echo "Japanese UTF-8 ${mb} MB ($(sed -n 's/.*\t\([0-9]*\) page$/\1/p' "$WORKDIR/tavox-japanese.msg") pages at -c80):"
report "tavox -utf8 -c80" "$mb" "$ts" "$tr"
report "paps $(dpkg-query -W -f='${Version}' paps 2>/dev/null || true)" "$mb" "$ps" "$pr"
ratio "$ts" "$ps"
awk -v t="$t0" -v p="$p0" 'BEGIN { printf "  start-up (one line): tavox %.4f s, paps %.4f s\n", t, p }'
awk -v a="$ts" -v b="$ps" -v t="$t0" -v p="$p0" \
  'BEGIN { if (a > t) printf "  throughput ratio net of start-up: %.1fx\n", (b - p) / (a - t) }'
echo "Japanese UTF-8 ${mb10} MB, memory against the 1 MB run:"
report "tavox -utf8 -c80" "$mb10" "$t10" "$r10"
awk -v a="$tr" -v b="$r10" 'BEGIN { printf "  peak memory 10 MB / 1 MB: %.2f\n", b / a }'
