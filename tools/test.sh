#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the release build with
# every test (unit, golden, Ghostscript, CUPS), then the unit tests again
# under the address and undefined-behaviour sanitizers, the core's tests
# with the portable byte scans, then the fuzz targets built with clang:
# their corpora replayed and a short run of each.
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
# The byte scans as machines without SSE2 build them, on the whole core's
# tests and the command-line checks (the installed tree needs the front end).
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOX_FRONTEND=OFF \
  -DTAVOX_PORTABLE_SCANS=ON >/dev/null
ninja -C build-portable
(cd build-portable && ctest --output-on-failure -j "$jobs" -LE install)

bash tools/fuzz.sh
echo "All tests passed."
