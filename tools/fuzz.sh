#!/usr/bin/env bash
# Builds the libFuzzer target of the lenient number reading with Clang in its own
# build directory and fuzzes it for a few seconds, from a seed corpus of typical
# and borderline texts. Extra arguments go to libFuzzer (e.g. -max_total_time=60).
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$ORVANNE_ROOT/build-fuzz"

cmake -S "$ORVANNE_ROOT" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANNE_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_lire_nombre -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
seeds=(
  "250000" "250 000" "1 2 3" "3,5" "3.5" ",5" "5," "-5" "+5" "1e3" "1E+05" "-0" "00012"
  "" "   " "." "-" "--5" "5-" "1e" "e5" "abc" "12€" "250 000 €" "3.5%" "1,234.5"
  "1.234,5" "0x10" "inf" "nan" "1_000" "1e400" "-1e400" "1e-400" "-1e-400" "1e-310"
  "2.4703282292062328e-324" "1.7976931348623159e308" "0.000001e309" "1e99999999999999999999"
)
for i in "${!seeds[@]}"; do
  printf '%s' "${seeds[$i]}" >"$work/corpus/seed$i"
done
cat >"$work/dict" <<'DICT'
"e"
"E"
"e-"
"e+"
"."
","
" "
"+"
"-"
"0"
"9"
"inf"
"nan"
"0x"
"e308"
"e-324"
DICT

"$build/bin/fuzz_lire_nombre" -max_total_time=5 -dict="$work/dict" \
  -artifact_prefix="$build/" "$@" "$work/corpus"
