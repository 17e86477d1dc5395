#!/usr/bin/env bash
# Benchmark, measured in pairs (see bench/pairs.py): each pair runs the two
# commands in turn, both writing to the same kind of destination, a fresh
# regular file or a pipe read by `cat > /dev/null`.
#  - ASCII source-like text of 1, 10 and 100 MB: tavox -c80 against GNU
#    enscript -q -C, to a file and to a pipe;
#  - the largest ASCII document against write_only, a program that only
#    writes as many bytes in 64 KiB pieces: the floor for any formatter;
#  - 1 MB of Japanese text in UTF-8, its code found by tavox itself:
#    tavox -c80 against paps, both writing a file; against tavox -utf8 -c80,
#    the cost of finding the code; and tavox's peak memory on 1 and 10 MB.
# Usage: bench/run.sh [ASCII sizes in MB...]   PAIRS=n sets the pairs (7).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WORKDIR="$ROOT/bench/work"
PAIRS=${PAIRS:-7}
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
# Linked like tavox, so that both start alike.
WRITE_ONLY="$ROOT/build-bench/write_only"
c++ -O2 -Wall -Wextra -static -o "$WRITE_ONLY" bench/write_only.cpp

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 100)

pairs() { python3 bench/pairs.py --pairs "$PAIRS" --work "$WORKDIR" "$@"; }

printf '%s against %s and paps %s; %d pairs each\n' "$("$TAVOX" --version | head -1)" \
  "$(enscript --version | head -1)" "$(dpkg-query -W -f='${Version}' paps 2>/dev/null || true)" "$PAIRS"
echo "Time B/A above 1 means A is the faster."
for mb in "${sizes[@]}"; do
  input="$WORKDIR/ascii-${mb}MB.txt"
  [ -f "$input" ] || python3 bench/generate.py ascii "$mb" "$input"
  for dest in file pipe; do
    pairs --dest "$dest" --mb "$mb" --title "ASCII $mb MB" \
      --a "tavox -c80" "$TAVOX" -c80 "$input" --b "enscript -q -C" enscript -q -C -p - "$input"
  done
done

largest="$WORKDIR/ascii-${sizes[-1]}MB.txt"
bytes=$("$TAVOX" -c80 "$largest" 2>/dev/null | wc -c)
for dest in file pipe; do
  pairs --dest "$dest" --mb "${sizes[-1]}" --title "ASCII ${sizes[-1]} MB, $bytes bytes of document" \
    --a "write_only $bytes" "$WRITE_ONLY" "$bytes" --b "tavox -c80" "$TAVOX" -c80 "$largest"
done

japanese="$WORKDIR/japanese-1MB.txt"
[ -f "$japanese" ] || python3 bench/generate.py japanese 1 "$japanese"
japanese10="$WORKDIR/japanese-10MB.txt"
[ -f "$japanese10" ] || python3 bench/generate.py japanese 10 "$japanese10"
# paps writes its document to standard output; from 0.7 on it asks for
# --format and -o, before that it knows neither.
PAPS=(paps)
paps --help 2>&1 | grep -q -- '--format' && PAPS=(paps --format=ps -o /dev/stdout)
# Both are seen to make PostScript before they are timed.
"$TAVOX" -c80 "$japanese" >"$WORKDIR/tavox-japanese.ps" 2>/dev/null
"$TAVOX" -utf8 -c80 "$japanese" 2>/dev/null | cmp -s - "$WORKDIR/tavox-japanese.ps" ||
  { echo "the Japanese text was not found to be UTF-8"; exit 1; }
"${PAPS[@]}" "$japanese" >"$WORKDIR/paps.ps" 2>/dev/null
for doc in "$WORKDIR/tavox-japanese.ps" "$WORKDIR/paps.ps"; do
  head -c 4 "$doc" | grep -q '^%!PS' || { echo "$doc is not a PostScript document"; exit 1; }
done
rm -f "$WORKDIR/tavox-japanese.ps" "$WORKDIR/paps.ps"
pairs --dest file --mb 1 --title "Japanese UTF-8 1 MB" \
  --a "tavox -c80" "$TAVOX" -c80 "$japanese" --b "paps" "${PAPS[@]}" "$japanese"
pairs --dest file --mb 10 --title "Japanese UTF-8 10 MB, the code found or named" \
  --a "tavox -c80" "$TAVOX" -c80 "$japanese10" --b "tavox -utf8 -c80" "$TAVOX" -utf8 -c80 "$japanese10"
for input in "$japanese" "$japanese10"; do
  /usr/bin/time -f %M -o "$WORKDIR/time.log" "$TAVOX" -c80 "$input" >"$WORKDIR/peak.ps" 2>/dev/null
  awk -v f="$(basename "$input")" -v k="$(tail -1 "$WORKDIR/time.log")" \
    'BEGIN { printf "tavox -c80 %s: peak %.2f MB\n", f, k / 1024 }'
done
rm -f "$WORKDIR/peak.ps"
