#!/bin/bash
# The same schedules whichever pow glibc picks: glibc chooses its pow when a
# program starts, a variant with fused multiply-add (FMA) on processors that have
# it and another without, and the two round some powers differently. The
# GLIBC_TUNABLES setting below hides FMA and AVX2 from glibc, as on a processor
# without them. The loans' exports and texts must not change:
#   fma_variants_test.sh <loan_digests> <number of random loans>
# Exit status 77 (skipped) on a processor without FMA, where glibc has only the
# one variant.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <loan_digests> <number of random loans>" >&2; exit 2; }
program="$1"
count="$2"
without_fma=glibc.cpu.hwcaps=-AVX2,-FMA

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-fma.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

run() {  # run <fma|sans-fma> <what> [arguments...]: its output in $scratch/<what>-<fma|sans-fma>
  local variant="$1" what="$2"
  shift 2
  if [ "$variant" = fma ]; then
    env -u GLIBC_TUNABLES "$program" "$what" "$@" >"$scratch/$what-$variant"
  else
    env GLIBC_TUNABLES="$without_fma" "$program" "$what" "$@" >"$scratch/$what-$variant"
  fi
}

run fma libc-pow
if ! grep -qx 'fma oui' "$scratch/libc-pow-fma"; then
  echo "This processor has no FMA: glibc has a single pow here, nothing to compare."
  exit 77
fi
# Proof that the setting took: glibc's own pow now rounds other powers wrongly.
run sans-fma libc-pow
for variant in fma sans-fma; do
  echo "glibc's pow ($variant): $(($(wc -l <"$scratch/libc-pow-$variant") - 1)) loan powers not correctly rounded, among them (rate, months, pow, exact):"
  sed -n '2,4p' "$scratch/libc-pow-$variant"
done
if cmp -s "$scratch/libc-pow-fma" "$scratch/libc-pow-sans-fma"; then
  echo "❌ glibc's pow gives the same results with $without_fma: the variant without FMA was not chosen." >&2
  exit 1
fi

status=0
for what in schedules digests; do
  arguments=()
  [ "$what" = digests ] && arguments=("$count")
  run fma "$what" "${arguments[@]}"
  run sans-fma "$what" "${arguments[@]}"
  if cmp "$scratch/$what-fma" "$scratch/$what-sans-fma"; then
    echo "$what: $(wc -l <"$scratch/$what-fma") lines, the same bytes with and without FMA"
  else
    diff "$scratch/$what-fma" "$scratch/$what-sans-fma" | head -n 20 >&2
    status=1
  fi
done
[ "$(wc -l <"$scratch/digests-fma")" -eq "$count" ] || { echo "❌ not $count loans" >&2; status=1; }
exit "$status"
