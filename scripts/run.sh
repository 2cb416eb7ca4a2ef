#!/usr/bin/env bash
# Builds the console and starts it with the virtual DSP in the scan list, so it
# can be tried without hardware. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVELL_BUILD_TESTS=OFF -DKORVELL_BUILD_BENCHMARKS=OFF
cmake --build build/release --target korvell
exec build/release/src/app/korvell --virtual-dsp "$@"
