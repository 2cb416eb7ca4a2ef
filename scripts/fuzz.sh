#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) outside the main build and runs each for a bounded
# time (FUZZ_SECONDS, 30 by default; FUZZ_ONLY names a subset to run) on a
# fresh corpus, two at a time: the receive path (device bytes), the preset
# loader (file bytes), the sound-file reader of the analyser's test source (file
# bytes, decoded by libsndfile), the microphone calibration reader, the
# measurement, target curve and filter-list readers and korvell-preset's JSON
# reader (text). Each text reader gets at
# most what its bounded file reader would hand it. Fails when a build fails or a
# fuzzer finds a crash, a leak, undefined behaviour, a hang, an oversized
# allocation or a broken promise of the code under test.
# The corpora start from generated seeds and from the small files the tests
# wrote into build/fuzz/test-seeds (scripts/test.sh runs the tests first).
# libsndfile and KissFFT come from the distribution (libsndfile1-dev,
# libkissfft-dev) and are not instrumented: their faults show through the
# sanitizers' checks on our side and on memory, not through their coverage.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${FUZZ_CXX:-clang++}
seconds=${FUZZ_SECONDS:-30}
out=build/fuzz
# The core's fit runs on Eigen (header-only, from libeigen3-dev).
eigen=$(pkg-config --cflags eigen3 2>/dev/null || echo -I/usr/include/eigen3)
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -Isrc $eigen)
# The analyser (src/core/rta) also needs KissFFT and libsndfile.
rta_cflags=$(pkg-config --cflags kissfft-float sndfile)
rta_libs=$(pkg-config --libs kissfft-float sndfile)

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
# analyser's apart, as only its fuzzers link KissFFT and libsndfile.
core_objects=()
rta_objects=()
for src in $(find src/core -name '*.cpp' | sort); do
  obj="$out/obj/${src//\//_}.o"
  extra=()
  if [[ $src == src/core/rta/* ]]; then
    rta_objects+=("$obj")
    extra=($rta_cflags)
  else
    core_objects+=("$obj")
  fi
  if [ -f "$obj" ] && [ "$obj" -nt "$src" ] && [ "$obj" -nt "$stamp" ]; then
    continue
  fi
  rm -f "$obj"
  "$cxx" "${flags[@]}" "${extra[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
done
wait
for obj in "${core_objects[@]}" "${rta_objects[@]}"; do
  if [ ! -f "$obj" ]; then
    echo "fuzz: compiling ${obj} failed" >&2
    exit 1
  fi
done

# korvell-preset's JSON reader (nlohmann/json, header-only, from nlohmann-json3-dev).
json_object="$out/obj/preset_json.o"
if ! [ -f "$json_object" ] || ! [ "$json_object" -nt tools/korvell-preset/preset_json.cpp ] || \
   ! [ "$json_object" -nt "$stamp" ] || ! [ "$json_object" -nt tools/korvell-preset/preset_json.h ]; then
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c tools/korvell-preset/preset_json.cpp -o "$json_object"
fi

fuzzers=(receive preset sound_file calibration measurement target filter_list preset_json)
for name in receive preset measurement target filter_list; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "fuzz/${name}_fuzzer.cpp" "${core_objects[@]}" -o "$out/${name}_fuzzer"
done
"$cxx" "${flags[@]}" -Itools/korvell-preset -fsanitize=fuzzer fuzz/preset_json_fuzzer.cpp "$json_object" \
  "${core_objects[@]}" -o "$out/preset_json_fuzzer"
for name in sound_file calibration; do
  "$cxx" "${flags[@]}" $rta_cflags -fsanitize=fuzzer "fuzz/${name}_fuzzer.cpp" "${rta_objects[@]}" "${core_objects[@]}" \
    $rta_libs -o "$out/${name}_fuzzer"
done

# Seeds: complete download bodies of protocols 2 and 1 (all zero but the code and
# the version), wrapped into a valid frame by the fuzzer's odd first byte, so the
# mutations reach every part of the decoder; small sound files of each common
# layout and of every encoding libsndfile writes; calibration files as makers
# write them. Then whatever the tests left
# in build/fuzz/test-seeds: presets of both versions, broken ones among them,
# the device frames the protocol tests receive, sound files and calibrations.
for name in "${fuzzers[@]}"; do
  mkdir -p "$out/seeds/$name" "$out/corpus/$name"
done
{ printf '\001\000\002'; head -c 18493 /dev/zero; } >"$out/seeds/receive/download-v2"
{ printf '\001\000\001'; head -c 17880 /dev/zero; } >"$out/seeds/receive/download-v1"

# The value's low bytes, least significant first (or most with order=big).
# Shell built-ins only: a seed file takes no process per byte.
bytes() {
  local value=$1 count=$2 order=${3:-little} i shift octal
  for ((i = 0; i < count; i++)); do
    if [ "$order" = big ]; then shift=$((8 * (count - 1 - i))); else shift=$((8 * i)); fi
    printf -v octal '%03o' $(((value >> shift) & 255))
    printf "\\$octal"
  done
}
# count samples of a sawtooth of the given bits (32: float), in that byte order.
samples() {
  local bits=$1 count=$2 order=${3:-little} k
  local floats=(0x3f000000 0xbf000000 0x3e800000 0x00000000 0x3f7fffff 0xbf800000)
  for ((k = 0; k < count; k++)); do
    if [ "$bits" = float ]; then
      bytes "${floats[k % 6]}" 4 "$order"
    else
      bytes $(((k * 2731 << (bits - 16)) & ((1 << bits) - 1))) $((bits / 8)) "$order"
    fi
  done
}
# A RIFF/WAVE file: format tag (1 PCM, 3 float), channels, rate, bits, frames.
wav() {
  local tag=$1 channels=$2 rate=$3 bits=$4 frames=$5
  local block=$((channels * bits / 8)) data=$((frames * channels * bits / 8))
  printf 'RIFF'; bytes $((36 + data)) 4; printf 'WAVEfmt '; bytes 16 4
  bytes "$tag" 2; bytes "$channels" 2; bytes "$rate" 4; bytes $((rate * block)) 4; bytes "$block" 2; bytes "$bits" 2
  printf 'data'; bytes "$data" 4
  samples "$([ "$tag" = 3 ] && echo float || echo "$bits")" $((frames * channels))
}
sounds="$out/seeds/sound_file"
# Then one file for each encoding the installed libsndfile writes.
"$cxx" -std=c++20 -O1 fuzz/sound_seed_writer.cpp $(pkg-config --cflags --libs sndfile) -o "$out/sound_seed_writer"
"$out/sound_seed_writer" "$sounds" >/dev/null
wav 1 1 48000 16 256 >"$sounds/pcm16-mono.wav"
wav 1 2 44100 16 128 >"$sounds/pcm16-stereo.wav"
wav 1 1 96000 24 128 >"$sounds/pcm24-mono.wav"
wav 3 2 48000 32 128 >"$sounds/float-stereo.wav"
# Sun/NeXT AU: big-endian 16-bit PCM, mono, 48 kHz.
{ printf '.snd'; bytes 24 4 big; bytes 256 4 big; bytes 3 4 big; bytes 48000 4 big; bytes 1 4 big
  samples 16 128 big; } >"$sounds/pcm16-mono.au"
# AIFF: big-endian 16-bit PCM, stereo, 48 kHz (the rate as an 80-bit float).
{ printf 'FORM'; bytes $((4 + 26 + 16 + 256)) 4 big; printf 'AIFFCOMM'; bytes 18 4 big
  bytes 2 2 big; bytes 64 4 big; bytes 16 2 big; printf '\100\016\273\200\000\000\000\000\000\000'
  printf 'SSND'; bytes $((8 + 256)) 4 big; bytes 0 8 big; samples 16 128 big; } >"$sounds/pcm16-stereo.aiff"

calibrations="$out/seeds/calibration"
printf '"Sens Factor =-.7dB, SERNO: 7001234"\n20\t-1.5\t3.0\n100\t-0.2\t1.0\n1000\t0.0\t0.0\n10000\t1.5\t-3\n20000\t2.0\t-4\n' \
  >"$calibrations/sens-factor-phase"
printf '* Freq(Hz) SPL(dB)\r\nSens Factor: +1.25 dB\r\n10,0.5\r\n1000,0\r\n20000,-1\r\n' >"$calibrations/comma-crlf"
printf 'frequency;raw\n20;0,5\n1000;-0,25\n2000;0\n' >"$calibrations/semicolon-header"

# Measurements and targets as programs export them; filter lists as equalisers
# write them; a small JSON object for the preset reader to grow from (the
# tests leave whole presets).
measurements="$out/seeds/measurement"
{ printf '* Freq(Hz) SPL(dB) Phase(degrees)\r\n'
  for f in 20 40 80 160 315 630 1250 2500 5000 10000 20000; do printf '%s %s.5 -%s\r\n' "$f" 8$((f % 7)) $((f % 180)); done
} >"$measurements/text-export"
{ printf 'frequency,raw\n'; for f in 20 50 100 200 500 1000 2000 5000 10000 20000; do printf '%s,%s\n' "$f" 7$((f % 9)); done
} >"$measurements/csv"
printf 'frequency,db\n20,6\n1000,0\n20000,-3\n' >"$out/seeds/target/three-points"
printf 'freq;spl\n20;3,5\n200;0\n' >"$out/seeds/target/semicolon"
printf 'Filter Settings file\r\nPreamp: -3.5 dB\r\nFilter  1: ON  PK       Fc    63.0 Hz  Gain  -5.0 dB  Q  4.00\r\nFilter  2: OFF None\r\nFilter 3: ON PK Fc 1000 Hz Gain -3 dB BW Oct 1\r\nFilter 4: ON LS Fc 100 Hz Gain 4.0 dB Q 0.7\r\n' \
  >"$out/seeds/filter_list/settings"
printf '{"version":6,"modes":[{"volumes":[0,1],"equalizers":[[{"valid":1,"gain":-300,"frequency":1000,"qValue":14}]]}],"source":0}' \
  >"$out/seeds/preset_json/start"

for name in "${fuzzers[@]}"; do
  if [ -d "build/fuzz/test-seeds/$name" ]; then
    cp build/fuzz/test-seeds/"$name"/* "$out/seeds/$name/" 2>/dev/null || true
  fi
done
if [ -z "$(ls -A "$out/seeds/preset")" ]; then
  # Without the tests' files: the header of a version-6 preset, for the loader to grow from.
  printf 'TUNER\006' >"$out/seeds/preset/header-v6"
fi

# Sound seeds are whole small files, so their fuzzer reads longer inputs; a
# 64 KB input has no business allocating 256 MB at once. libsndfile's MP3
# decoder writes a line to stderr for every broken frame: the fuzzer's own
# output and the sanitizers' reports still reach the log.
# libsndfile also writes to standard output (millions of lines in ten
# minutes): both are closed for that fuzzer. An exported preset is about
# 200 kB of compact JSON, so the JSON fuzzer reads whole ones.
declare -A options=(
  [receive]="-max_len=25000"
  [preset]="-max_len=25000"
  [sound_file]="-max_len=65536 -malloc_limit_mb=256 -dict=fuzz/sound_file.dict -close_fd_mask=3"
  [calibration]="-max_len=25000 -dict=fuzz/calibration.dict"
  [measurement]="-max_len=25000 -dict=fuzz/calibration.dict"
  [target]="-max_len=25000 -dict=fuzz/calibration.dict"
  [filter_list]="-max_len=25000 -dict=fuzz/filter_list.dict"
  [preset_json]="-max_len=262144 -malloc_limit_mb=512 -dict=fuzz/preset_json.dict"
)
# Leaks inside system libraries that our code cannot free are listed there.
export LSAN_OPTIONS="suppressions=$PWD/scripts/leak-suppressions.txt:print_suppressions=0"
run() {
  local name=$1
  "$out/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 ${options[$name]} -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "$out/seeds/$name" 2>"$out/${name}_fuzzer.log"
}
# Each fuzzer is single-threaded: as many run at once as there are cores.
failed=()
pids=()
names=()
for name in ${FUZZ_ONLY:-${fuzzers[@]}}; do
  echo "fuzz: running the $name fuzzer for ${seconds} s ($(ls "$out/seeds/$name" | wc -l) seeds)"
  run "$name" &
  pids+=($!)
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    sleep 1
  done
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done
for name in "${names[@]}"; do
  echo "fuzz: $name: $(grep -E '^#[0-9]+.*DONE' "$out/${name}_fuzzer.log" || echo 'stopped')"
done
for name in "${failed[@]}"; do
  tail -n 60 "$out/${name}_fuzzer.log" >&2
  echo "fuzz: the $name fuzzer failed; the input is in $out/artifacts/" >&2
done
[ ${#failed[@]} -eq 0 ] || exit 1
echo "fuzz: no crash"
