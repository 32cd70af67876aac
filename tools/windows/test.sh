#!/bin/bash
# Runs the Windows tests of a cross-built build folder under Wine:
#   bash tools/windows/test.sh <build folder> [ctest arguments...]
# One scratch Wine prefix for the whole run, set up once (wineboot) and removed
# afterwards with the wineserver this script started. Nothing is written in the
# home folder: HOME and the XDG folders point into the scratch folder, and Wine
# makes no menu entries.
#
# The run has a mount namespace of its own, where a 64 KiB tmpfs is the folder
# C:\petit-disque (ORVANNE_WINDOWS_SMALL_DRIVE), on which the file writer's test
# fills the disk. The mount ends with the run, however it ends.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 <build folder> [ctest arguments...]" >&2; exit 2; }
build="$(cd "$1" && pwd)"
shift

if [ -z "${ORVANNE_WINDOWS_TEST_NAMESPACE:-}" ]; then
  own=(--mount --propagation private)
  if [ "$(id -u)" -ne 0 ]; then own+=(--map-root-user); fi
  exec env ORVANNE_WINDOWS_TEST_NAMESPACE=1 unshare "${own[@]}" bash "$0" "$build" "$@"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-windows-test.XXXXXX")"
export WINEPREFIX="$scratch/prefix"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts, no menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$WINEPREFIX"
small="$WINEPREFIX/drive_c/petit-disque"

server_started=false
stop() {
  if "$server_started"; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  umount "$small" 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

start=$SECONDS
# A persistent server for the whole run: every test reuses the same prefix.
wineserver -p
server_started=true
bash "$(dirname "${BASH_SOURCE[0]}")/prepare_prefix.sh"
echo "Préfixe Wine prêt en $((SECONDS - start)) s : $WINEPREFIX"

# The small disk, a folder of drive C:.
mkdir -p "$small"
mount -t tmpfs -o size=64k,mode=0777 orvanne-small "$small"
export ORVANNE_WINDOWS_SMALL_DRIVE='C:\petit-disque\'

start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?
echo "Tests Windows sous Wine : $((SECONDS - start)) s"
exit "$status"
