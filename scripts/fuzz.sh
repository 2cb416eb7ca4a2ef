#!/usr/bin/env bash
# Builds the receive-path fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) outside the main build and runs it for a bounded
# time on a fresh corpus. Fails when the build fails or the fuzzer finds a
# crash, a leak, undefined behaviour or a hang.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${FUZZ_CXX:-clang++}
seconds=${FUZZ_SECONDS:-30}
out=build/fuzz
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -Isrc)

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

# Every core source, compiled in parallel with the fuzzer's coverage hooks.
objects=()
for src in $(find src/core -name '*.cpp' | sort); do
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

"$cxx" "${flags[@]}" -fsanitize=fuzzer fuzz/receive_fuzzer.cpp "${objects[@]}" -o "$out/receive_fuzzer"

# Seeds: complete download bodies of protocols 2 and 1 (all zero but the code and
# the version), wrapped into a valid frame by the fuzzer's odd first byte, so the
# mutations reach every part of the decoder.
{ printf '\001\000\002'; head -c 18493 /dev/zero; } >"$out/seeds/download-v2"
{ printf '\001\000\001'; head -c 17880 /dev/zero; } >"$out/seeds/download-v1"

echo "fuzz: running the receive fuzzer for ${seconds} s"
"$out/receive_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=20000 -print_final_stats=1 \
  -artifact_prefix="$out/artifacts/" "$out/corpus" "$out/seeds" 2>"$out/receive_fuzzer.log" || {
  tail -n 60 "$out/receive_fuzzer.log" >&2
  echo "fuzz: the receive fuzzer failed; the input is in $out/artifacts/" >&2
  exit 1
}
grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$out/receive_fuzzer.log" || true
echo "fuzz: no crash"
