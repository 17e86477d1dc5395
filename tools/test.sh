#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the release build with
# every test (unit, golden, Ghostscript, CUPS), then the unit tests again
# under the address and undefined-behaviour sanitizers, the core's tests
# with the portable byte scans, the Windows build's tests under Wine, then
# the fuzz targets built with clang: their corpora replayed and a short run
# of each.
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

# The Windows build: cross-compiled with mingw-w64, GoogleTest built from
# Debian's sources, the tests run under Wine in a Wine prefix of the build's
# own, one wineserver kept for the whole run (Wine starts more reliably so)
# and stopped at the end. LC_ALL=C.UTF-8: under C, Wine mangles non-ASCII
# arguments before the program sees them. The dialog's test
# (tests/windows/dialog.sh) starts an X server of its own (Xvfb); the print
# test (the Linux build's wine_print_tests) a private cupsd, whose queues
# Wine's spooler lists, and the dialog's test prints through one too (the
# Linux build's private_cupsd).
(
  export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w  # the set-up's own server ends first
  fi
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wine cmd /c exit  # Wine's services start once, before the tests
  cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DGTEST_SOURCE_DIR=/usr/src/googletest \
    -DTAVOX_FRONTEND=ON -DTAVOX_RENDER=OFF -DTAVOX_LINUX_TAVOX="$PWD/build/tavox" \
    -DTAVOX_WINE_PRINT_TESTS="$PWD/build/tests/frontend/wine_print_tests" \
    -DTAVOX_PRIVATE_CUPSD="$PWD/build/tests/frontend/private_cupsd" >/dev/null
  ninja -C build-windows
  cd build-windows && ctest --output-on-failure -j "$jobs" --timeout 300
)

bash tools/fuzz.sh
echo "All tests passed."
