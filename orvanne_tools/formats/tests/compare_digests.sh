#!/bin/bash
# The Windows build and the Linux build compute the same loans: each prints the
# digests of the same random loans (loan_digests.cpp), and the lists must be
# identical line for line.
#   compare_digests.sh <Windows loan_digests.exe> <Linux loan_digests> <number of loans> <emulator...>
# The emulator is CTest's, which runs a Windows program under Wine.
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 <Windows program> <Linux program> <count> <emulator...>" >&2; exit 2; }
windows="$1"
linux="$2"
count="$3"
shift 3

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-digests.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

"$linux" digests "$count" >"$scratch/linux"
# A Windows program writes its standard output in text mode: CR LF line endings.
"$@" "$windows" digests "$count" | tr -d '\r' >"$scratch/windows"

lines="$(wc -l <"$scratch/linux")"
if [ "$lines" -ne "$count" ]; then
  echo "❌ the Linux build printed $lines lines, not $count" >&2
  exit 1
fi
if ! cmp "$scratch/linux" "$scratch/windows"; then
  echo "Loans whose digests differ (< Linux, > Windows):" >&2
  diff "$scratch/linux" "$scratch/windows" | head -n 20 >&2
  echo "❌ $(diff "$scratch/linux" "$scratch/windows" | grep -c '^<' || true) of $count loans differ" >&2
  exit 1
fi
echo "$count loans: the same digests from the Linux and the Windows builds"
