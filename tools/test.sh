#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the release build with
# every test (unit, golden, Ghostscript, CUPS), then the unit tests again
# under the address and undefined-behaviour sanitizers, then the fuzz
# targets built with clang: their corpora replayed and a short run of each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVOX_SANITIZE=ON >/dev/null
ninja -C build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -LE 'acceptance|slow')

bash tools/fuzz.sh
echo "All tests passed."
