#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang under the address and
# undefined-behaviour sanitizers, replays their committed corpora through
# them, then fuzzes each target for a bounded time, FUZZ_SECONDS (30) each,
# from a working copy of its corpus. An input that fails is kept in
# build-fuzz/failures/ (minimise it and add it to the corpus, see
# fuzz/README.md). Run by tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++-14}" \
  -DTAVOX_FUZZ=ON -DTAVOX_TESTS=OFF -DTAVOX_FRONTEND=OFF >/dev/null
ninja -C build-fuzz format_fuzz xbm_fuzz

work=$(mktemp -d "${TMPDIR:-/tmp}/tavox-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/failures
export TZ=UTC LC_ALL=C UBSAN_OPTIONS=print_stacktrace=1

# run LOG FUZZER ARGUMENT...: the fuzzer's chatter goes to LOG, shown only
# when it fails.
run() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $* failed" >&2
    exit 1
  fi
}

for target in format xbm; do
  fuzzer=build-fuzz/fuzz/${target}_fuzz
  # -runs=0 over a directory runs every file in it once.
  run "$work/$target-replay.log" "$fuzzer" -runs=0 "fuzz/corpus/$target"
  echo "fuzz: $target corpus replayed ($(ls "fuzz/corpus/$target" | wc -l) inputs)"
  # libFuzzer adds what it finds to its first directory: a copy, not the corpus.
  mkdir "$work/$target"
  cp "fuzz/corpus/$target"/* "$work/$target/"
  run "$work/$target.log" "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
    -dict="fuzz/$target.dict" -artifact_prefix="build-fuzz/failures/$target-" "$work/$target"
  echo "fuzz: $target $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log")"
done
