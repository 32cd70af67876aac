#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang in their own build directory and fuzzes
# each from a seed corpus of typical and borderline inputs:
# - fuzz_lire_nombre: the lenient number reading of the input fields;
# - fuzz_lecture_scenario: the comparison table's readings of its cells;
# - fuzz_forme_montant: the export's amount form of a double (8 bytes, its bits).
# Any crash or disagreement with a target's reference fails the run, and leaves the
# input in build-fuzz/.
#
# By default every target runs a fixed number of inputs from a fixed seed, so the
# run (the one the tests and CI make) explores the same inputs each time and a
# failure comes back on the next run. ORVANNE_FUZZ_RUNS sets that number
# (50000 by default). For a longer run from a random seed, set
# ORVANNE_FUZZ_SECONDS to the time per target:
#   ORVANNE_FUZZ_SECONDS=600 bash tools/fuzz.sh
# libFuzzer prints the seed it chose ("Seed: N"); -seed=N replays it. Extra
# arguments go to libFuzzer for every target.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$ORVANNE_ROOT/build-fuzz"
runner=()
if [ -n "${ORVANNE_FUZZ_SECONDS:-}" ]; then
  limits=(-max_total_time="$ORVANNE_FUZZ_SECONDS")
  what="${ORVANNE_FUZZ_SECONDS} s, random seed"
else
  runs="${ORVANNE_FUZZ_RUNS:-50000}"
  # Same seed, same number of inputs, no rereading of the corpus folder on a timer,
  # and no address randomisation: the comparison feedback also sees pointer values.
  limits=(-seed=1 -runs="$runs" -reload=0)
  what="$runs inputs, seed 1"
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    runner=(setarch "$(uname -m)" -R)
  else
    echo "note: address randomisation cannot be turned off here; runs may differ a little"
  fi
fi

source "$ORVANNE_ROOT/tools/setup.sh"
orvanne_configure fuzzing >/dev/null
orvanne_build fuzzing --target fuzz_lire_nombre fuzz_lecture_scenario fuzz_forme_montant

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Writes each argument as one file of the corpus folder named first.
write_seeds() {
  local corpus="$work/$1"
  shift
  mkdir "$corpus"
  local i=0
  for seed in "$@"; do
    printf '%s' "$seed" >"$corpus/seed$i"
    i=$((i + 1))
  done
}

# Runs one target; libFuzzer exits non-zero on a failure.
run_target() {
  local target="$1"
  shift
  echo "== $target, $what"
  "${runner[@]}" "$build/bin/$target" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/$target-" "$@"
}

# Numbers as typed, in the lenient reading's forms and beyond.
number_seeds=(
  "250000" "250 000" "1 2 3" "3,5" "3.5" ",5" "5," "-5" "+5" "1e3" "1E+05" "-0" "00012"
  "" "   " "." "-" "--5" "5-" "1e" "e5" "abc" "12€" "250 000 €" "3.5%" "1,234.5"
  "1.234,5" "0x10" "inf" "nan" "1_000" "1e400" "-1e400" "1e-400" "-1e-400" "1e-310"
  "2.4703282292062328e-324" "1.7976931348623159e308" "0.000001e309" "1e99999999999999999999"
)
write_seeds lire_nombre "${number_seeds[@]}"
cat >"$work/lire_nombre.dict" <<'DICT'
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
run_target fuzz_lire_nombre -dict="$work/lire_nombre.dict" "$@" "$work/lire_nombre"

# Cells of the comparison table: amounts, rates, durations, and the integer edges
# of the months (178956970 years is the last that fits an int once × 12).
write_seeds lecture_scenario "${number_seeds[@]}" \
  "250 000 €" "250,000 €" "3,5 %" "3,2 %" "0%" "20 ans" "-5 ans" "0 ans" "020" "+7" \
  $'  25\tans' $'\v\f7\v' $'7\xC2\xA0' "20ans" "20.5 ans" "2147483647" "-2147483648" \
  "2147483648" "178956970 ans" "178956971 ans" "-178956970 ans" "-178956971 ans"
cat "$work/lire_nombre.dict" - >"$work/lecture_scenario.dict" <<'DICT'
"%"
"\xE2\x82\xAC"
"\xC2\xA0"
"\x09"
"\x0A"
"\x0B"
"\x0C"
"\x0D"
" ans"
"2147483647"
"-2147483648"
"178956970"
"178956971"
DICT
# Inputs up to 200 bytes: long enough for the slow paths of number reading,
# short enough for the reference's regular expressions to keep up.
run_target fuzz_lecture_scenario -max_len=200 -dict="$work/lecture_scenario.dict" "$@" \
  "$work/lecture_scenario"

# Doubles by their bits: zeros, values of a schedule, the edges of the positional
# range (1e-4 and 1e16 with their neighbours below), the extremes, the non-finite.
mkdir "$work/forme_montant"
for bits in 0000000000000000 8000000000000000 3ff0000000000000 408f400000000000 \
  4096a7999999999a 408685d70a3d70a4 c010e147ae147ae1 410e848000000000 3fb999999999999a \
  4341c37937e08000 4341c37937e07fff 3f1a36e2eb1c432d 3f1a36e2eb1c432c 3ee4f8b588e368f1 \
  438bc16d674ec800 0000000000000001 0010000000000000 7fefffffffffffff 4340000000000000 \
  42dcffffff000008 7ff0000000000000 fff0000000000000 7ff8000000000000 fff8000000000000; do
  # Little-endian bytes, as the target reads them.
  bytes=""
  for i in 14 12 10 8 6 4 2 0; do
    bytes+="\\x${bits:$i:2}"
  done
  printf '%b' "$bytes" >"$work/forme_montant/$bits"
done
run_target fuzz_forme_montant -max_len=8 "$@" "$work/forme_montant"
