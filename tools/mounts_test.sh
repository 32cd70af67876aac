#!/usr/bin/env bash
# Tests tools/mounts.sh, which tools/test_on_debian.sh trusts before it deletes a
# Debian root: a folder whose path has spaces and a backslash (findmnt writes
# them escaped), a bind mount of a folder of the same file system in it (as the
# cache of Qt for Windows is bound) and a tmpfs. The folder must not be deleted
# while they are mounted, what the bind mount shows must survive, and once they
# are unmounted the folder goes. Needs root's rights and a mount namespace of
# its own: run through tools/as_root.sh.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mounts.sh"

failures=0
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-mounts.XXXXXX")"
work="$scratch/build debian\\x/of a release"
trap 'orvanne_unmount_under "$scratch" >/dev/null 2>&1 || true; rm -rf --one-file-system -- "$scratch"' EXIT
mkdir -p "$scratch/cache" "$work/root/var/cache" "$work/root/tmp"
echo "Qt for Windows, built in 45 minutes" >"$scratch/cache/precious"
mount --bind "$scratch/cache" "$work/root/var/cache"
mount -t tmpfs tmpfs "$work/root/tmp"

# The fault this guards against: findmnt does not give the path as it is.
check "findmnt escapes the folder's spaces" \
  bash -c 'findmnt -rn -o TARGET | grep -qF "build\\x20debian"'
found="$(orvanne_mounts_under "$work" | sort)"
expected="$(printf '%s\n' "$work/root/tmp" "$work/root/var/cache" | sort)"
check "both mounts are found under the folder, by their real names" [ "$found" = "$expected" ]
check "nothing outside it is counted" [ -z "$(orvanne_mounts_under "$scratch/cache")" ]

refuses() { ! orvanne_remove_unmounted "$1" 2>/dev/null; }
check "the folder is not deleted while something is mounted in it" refuses "$work"
check "what the bind mount shows is still there" [ -f "$scratch/cache/precious" ]
check "and so is the folder" [ -d "$work/root" ]

check "everything under it unmounts" orvanne_unmount_under "$work"
check "nothing is mounted there any more" [ -z "$(orvanne_mounts_under "$work")" ]
check "then the folder is deleted" orvanne_remove_unmounted "$work"
check "it is gone" [ ! -e "$work" ]
check "the bound folder's file survives" [ -f "$scratch/cache/precious" ]

[ "$failures" -eq 0 ] || { echo "mounts_test: $failures failure(s)"; exit 1; }
echo "mounts_test: a root is deleted only once nothing is mounted in it, spaces and backslashes included"
