#!/usr/bin/env bash
# Builds everything and runs every test: unit, widget (offscreen) and end-to-end
# tests through CTest, the preset tool's command line, the Windows cross-build
# under Wine, the package installed on a clean system, the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets for
# a short, bounded run, starting from the small inputs the tests fed in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test --parallel "$jobs"
rm -rf build/fuzz/test-seeds
KORVELL_FUZZ_SEEDS="$PWD/build/fuzz/test-seeds" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build/test --output-on-failure --parallel "$jobs"
scripts/tool-checks.sh build/test/tools/korvell-preset/korvell-preset

# Windows: the core, its tests and korvell-preset cross-built and run under Wine.
scripts/test-windows.sh
# The .deb from build/test, installed into a fresh minimal Debian and started there.
scripts/test-package.sh build/test
# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer;
# any finding, a leak included, fails.
scripts/test-sanitizers.sh

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
