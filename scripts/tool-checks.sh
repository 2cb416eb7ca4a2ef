#!/usr/bin/env bash
# Drives korvell-preset as a user would, in a folder and on file names with
# non-ASCII characters: import a JSON preset, import again over the file it
# wrote, show, export, curve. Checks what each prints and that the output is
# UTF-8 with \n line ends and '.' decimals on every system.
#   scripts/tool-checks.sh TOOL [RUNNER]   e.g. build/test/.../korvell-preset, or korvell-preset.exe wine
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$1
runner=${2:-}
# A version-6 preset whose every field differs from its default (the core
# tests' distinct sample, as the preset codec writes it).
sample=$PWD/tests/data/sample-v6.tuner

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/Bühne 低音"
mkdir -p "$folder"

fail() { echo "tool check failed: $*" >&2; exit 1; }
preset() { $runner "$tool" "$@"; }
expect() { grep -q -- "$2" "$1" || { cat "$1" >&2; fail "$1 lacks \"$2\""; }; }
noCarriageReturns() { if grep -q $'\r' "$1"; then fail "$1 has \\r line ends"; fi; }

# The sample through JSON into a new file, with a Chinese name added.
preset export "$sample" > "$folder/sample.json"
noCarriageReturns "$folder/sample.json"
expect "$folder/sample.json" '"version": 6'
sed 's/"Tweeter L"/"低音炮"/' "$folder/sample.json" > "$folder/新的.json"
grep -q '低音炮' "$folder/新的.json" || fail "the sample has no output named \"Sub L\""
target="$folder/车 1.tuner"
preset import "$folder/sample.json" "$target" > "$work/import1.txt"
expect "$work/import1.txt" "wrote .*车 1.tuner (version 6)"
cmp -s "$sample" "$target" || fail "export and import did not give back the sample's bytes"

# Import over the existing file: it is replaced and nothing is left beside it.
preset import "$folder/新的.json" "$target" > "$work/import2.txt"
expect "$work/import2.txt" "(version 6)"
[ "$(find "$folder" -name '*.tmp' | wc -l)" -eq 0 ] || fail "a temporary file was left beside the preset"

preset show "$target" > "$work/show.txt"
noCarriageReturns "$work/show.txt"
expect "$work/show.txt" "version: 6"
expect "$work/show.txt" '"低音炮"'
expect "$work/show.txt" "MODE 6: master"

preset curve "$target" --mode 2 --output 1L > "$work/curve.csv"
noCarriageReturns "$work/curve.csv"
[ "$(head -n 1 "$work/curve.csv")" = "frequency_hz,gain_db" ] || fail "curve header"
rows=$(tail -n +2 "$work/curve.csv" | grep -c -E '^[0-9.e+-]+,-?[0-9.e+-]+$' || true)
[ "$rows" -gt 100 ] || fail "curve has $rows well-formed rows"
[ "$rows" -eq "$(($(wc -l < "$work/curve.csv") - 1))" ] || fail "curve has rows that are not two numbers"

preset --version | grep -q -E '^korvell-preset [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version"
set +e
preset show "$folder/missing.tuner" > /dev/null 2> "$work/missing.txt"
code=$?
set -e
[ "$code" -eq 1 ] || fail "a missing file exits with $code, not 1"
expect "$work/missing.txt" "missing.tuner"
# A filter list through a preset and back, and a fit from a measurement, all
# under the non-ASCII names.
list="$folder/滤波器 list.txt"
printf 'Preamp: -2 dB\nFilter 1: ON PK Fc 120 Hz Gain -4.5 dB Q 2.0\nFilter 2: ON PK Fc 2500 Hz Gain 1.5 dB Q 1.2\n' > "$list"
set +e
preset filters import "$list" "$target" "$folder/列表.tuner" --output 2R > /dev/null 2> "$work/partial.txt"
code=$?
set -e
[ "$code" -eq 1 ] || fail "a filter list with a preamp was applied without --accept-partial (exit $code)"
expect "$work/partial.txt" "line 1: preamp"
[ ! -e "$folder/列表.tuner" ] || fail "a refused filter list wrote a preset"
preset filters import "$list" "$target" "$folder/列表.tuner" --output 2R --accept-partial > "$work/filters.txt" 2>/dev/null
expect "$work/filters.txt" "2 bands on output 2R of MODE 1"
preset filters export "$folder/列表.tuner" --output 2R > "$work/exported.txt"
noCarriageReturns "$work/exported.txt"
expect "$work/exported.txt" "Filter 1: ON PK Fc 120 Hz Gain -4.50 dB Q 2.0"
expect "$work/exported.txt" "Filter 2: ON PK Fc 2500 Hz Gain 1.50 dB Q 1.2"

measurement="$folder/低音 woofer.frd"
awk 'BEGIN { for (i = 0; i < 200; i++) { f = 20 * 1000 ^ (i / 199); x = log(f / 150) / log(2);
             printf "%.4f %.4f\n", f, 85 + 6 * exp(-x * x / 0.2) } }' > "$measurement"
preset fit --output 1L --measurement "$measurement" --range 30 16000 "$target" "$folder/拟合.tuner" > "$work/fit.json"
noCarriageReturns "$work/fit.json"
expect "$work/fit.json" '"output": "1L"'
expect "$work/fit.json" '"rms_after_db"'
expect "$work/fit.json" '"frequency_hz"'

echo "korvell-preset checks passed${runner:+ (through $runner)}"
