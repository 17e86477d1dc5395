#!/usr/bin/env bash
# Sets up, builds, and formats the bundled sample into out/sample.ps.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build tavox
mkdir -p out
./build/tavox -c80 samples/sample.txt > out/sample.ps
echo "Wrote $(pwd)/out/sample.ps"
