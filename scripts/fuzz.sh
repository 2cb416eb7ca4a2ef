#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) outside the main build and runs each for a bounded
# time on a fresh corpus: the receive path (device bytes) and the preset loader
# (file bytes). Fails when a build fails or a fuzzer finds a crash, a leak,
# undefined behaviour, a hang or a broken round trip.
# The corpora start from generated seeds and from the small files the tests
# wrote into build/fuzz/test-seeds (scripts/test.sh runs the tests first).
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${FUZZ_CXX:-clang++}
seconds=${FUZZ_SECONDS:-30}
out=build/fuzz
# The core's fit runs on Eigen (header-only, from libeigen3-dev).
eigen=$(pkg-config --cflags eigen3 2>/dev/null || echo -I/usr/include/eigen3)
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -Isrc $eigen)

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: $cxx is missing (scripts/install-deps.sh installs clang)" >&2
  exit 1
fi

rm -rf "$out/corpus" "$out/seeds"
mkdir -p "$out/obj" "$out/corpus" "$out/seeds" "$out/artifacts"
jobs=$(nproc 2>/dev/null || echo 2)
# Objects are rebuilt when their source, any core header or this script is newer.
stamp="$out/obj/headers.stamp"
touch -d "@$(find src/core scripts/fuzz.sh \( -name '*.h' -o -name fuzz.sh \) -printf '%T@\n' | sort -n | tail -n 1)" "$stamp"

# Every core source, compiled in parallel with the fuzzer's coverage hooks; the
# analyser (src/core/rta) reads no files or device bytes and needs KissFFT.
objects=()
for src in $(find src/core -path src/core/rta -prune -o -name '*.cpp' -print | sort); do
  obj="$out/obj/${src//\//_}.o"
  objects+=("$obj")
  if [ -f "$obj" ] && [ "$obj" -nt "$src" ] && [ "$obj" -nt "$stamp" ]; then
    continue
  fi
  rm -f "$obj"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
done
wait
for obj in "${objects[@]}"; do
  if [ ! -f "$obj" ]; then
    echo "fuzz: compiling ${obj} failed" >&2
    exit 1
  fi
done

fuzzers=(receive preset)
for name in "${fuzzers[@]}"; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "fuzz/${name}_fuzzer.cpp" "${objects[@]}" -o "$out/${name}_fuzzer"
done

# Seeds: complete download bodies of protocols 2 and 1 (all zero but the code and
# the version), wrapped into a valid frame by the fuzzer's odd first byte, so the
# mutations reach every part of the decoder. Then whatever the tests left in
# build/fuzz/test-seeds: presets of both versions, broken ones among them, and
# the device frames the protocol tests receive.
mkdir -p "$out/seeds/receive" "$out/seeds/preset" "$out/corpus/receive" "$out/corpus/preset"
{ printf '\001\000\002'; head -c 18493 /dev/zero; } >"$out/seeds/receive/download-v2"
{ printf '\001\000\001'; head -c 17880 /dev/zero; } >"$out/seeds/receive/download-v1"
for name in "${fuzzers[@]}"; do
  if [ -d "build/fuzz/test-seeds/$name" ]; then
    cp build/fuzz/test-seeds/"$name"/* "$out/seeds/$name/" 2>/dev/null || true
  fi
done
if [ -z "$(ls -A "$out/seeds/preset")" ]; then
  # Without the tests' files: the header of a version-6 preset, for the loader to grow from.
  printf 'TUNER\006' >"$out/seeds/preset/header-v6"
fi

for name in "${fuzzers[@]}"; do
  echo "fuzz: running the $name fuzzer for ${seconds} s ($(ls "$out/seeds/$name" | wc -l) seeds)"
  "$out/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=25000 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "$out/seeds/$name" 2>"$out/${name}_fuzzer.log" || {
    tail -n 60 "$out/${name}_fuzzer.log" >&2
    echo "fuzz: the $name fuzzer failed; the input is in $out/artifacts/" >&2
    exit 1
  }
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$out/${name}_fuzzer.log" || true
done
echo "fuzz: no crash"
