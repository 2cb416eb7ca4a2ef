#!/usr/bin/env bash
# Proves the core and korvell-preset on Windows as far as this machine can:
# cross-builds them and the core test programs with MinGW-w64 (static runtime,
# -O1 to keep the build short, no precompiled headers: few files would share one) into build/windows, runs the core tests under
# Wine, then drives the tool on a folder and file names with non-ASCII
# characters (import, import over an existing file, show, export, curve).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest libeigen3-dev nlohmann-json3-dev cmake ninja-build

toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
flags="-O1 -Wa,-mbig-obj"
mkdir -p "$out"

# GoogleTest from Debian's source package, built once for MinGW.
gtest=$out/googletest
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_BUILD_TYPE= \
    -DCMAKE_INSTALL_PREFIX="$gtest" -Dgtest_force_shared_crt=OFF -DBUILD_SHARED_LIBS=OFF
  cmake --build "$out/googletest-build" --parallel "$jobs"
  cmake --install "$out/googletest-build" >/dev/null
fi

# nlohmann/json is header-only: its headers alone, without the rest of the host's
# /usr/include, which would hide MinGW's C headers.
json=$out/nlohmann_json
mkdir -p "$json/include"
ln -sfn /usr/include/nlohmann "$json/include/nlohmann"
cat > "$json/nlohmann_jsonConfig.cmake" <<'CONFIG'
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/include)
endif()
CONFIG

cmake -S . -B "$out/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="$flags" \
  -DKORVELL_BUILD_GUI=OFF -DKORVELL_BUILD_BENCHMARKS=OFF -DKORVELL_PRECOMPILED_HEADERS=OFF \
  -DGTest_DIR="$gtest/lib/cmake/GTest" -DEigen3_DIR=/usr/share/eigen3/cmake -Dnlohmann_json_DIR="$json"
cmake --build "$out/build" --parallel "$jobs"

# Wine keeps its own prefix under the build folder; it needs no display, Mono or Gecko here.
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY
wineboot --init >/dev/null 2>&1 || true
ctest --test-dir "$out/build" --output-on-failure --parallel "$jobs"

scripts/tool-checks.sh "$out/build/tools/korvell-preset/korvell-preset.exe" wine

# The Windows layout ships the third-party notices beside the programs.
rm -rf "$out/install"
cmake --install "$out/build" --prefix "$out/install" >/dev/null
for file in $(cd packaging/notices && find . -type f | sort); do
  cmp -s "packaging/notices/$file" "$out/install/licenses/$file" || { echo "the Windows layout lacks licenses/${file#./}" >&2; exit 1; }
done
wineserver -k || true
echo "Windows build and checks passed"
