#!/bin/bash
# Runs a Windows program of the build under Wine: the cross-compiling emulator
# that CTest puts before each Windows test.
#   wine_run.sh [--dll-dir <folder>]... <program.exe> [arguments...]
# The MinGW-w64 run-time libraries (libstdc++, libgcc, winpthread) and each
# --dll-dir are put on Wine's DLL search path. The program's exit status is
# this script's.
#
# The Wine prefix is WINEPREFIX when it names an initialised prefix, as
# tools/windows/test.sh makes one for a whole test run; otherwise the script
# makes a scratch prefix of its own for this one program and removes it, with
# its wineserver, afterwards (slower: Wine initialises the prefix each time).
set -euo pipefail

dll_dirs=()
while [ "${1:-}" = --dll-dir ]; do
  dll_dirs+=("Z:${2//\//\\}")  # Wine's drive Z: is the Unix root
  shift 2
done
[ $# -ge 1 ] || { echo "usage: $0 [--dll-dir <folder>]... <program.exe> [arguments...]" >&2; exit 2; }

compiler=x86_64-w64-mingw32-g++-posix
for runtime in libstdc++-6.dll libwinpthread-1.dll; do
  file="$("$compiler" -print-file-name="$runtime")"
  folder="$(cd "$(dirname "$file")" && pwd)"
  dll_dirs+=("Z:${folder//\//\\}")
done
WINEPATH="$(IFS=';'; printf '%s' "${dll_dirs[*]}")${WINEPATH:+;$WINEPATH}"
export WINEPATH
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts when Wine sets up a prefix, no menu entries.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

# A prefix set up by prepare_prefix.sh has its Windows folder (its registry files may not be
# written yet: a persistent wineserver keeps them in memory).
if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c/windows" ]; then
  exec wine "$@"
fi

prefix="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-wine.XXXXXX")"
export WINEPREFIX="$prefix"
stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap stop EXIT
bash "$(dirname "${BASH_SOURCE[0]}")/prepare_prefix.sh"
status=0
wine "$@" || status=$?
exit "$status"
