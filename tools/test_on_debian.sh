#!/usr/bin/env bash
# Runs a command of the project, by default the README's test command
# (bash tools/test.sh), whole, in a fresh minimal Debian root: the proof that a
# new user of that release gets there from nothing. Continuous integration runs it
# for Debian 13, as an ordinary account, after the tests on the machine itself.
#
#   tools/test_on_debian.sh [--user] [suite [command...]]
#       suite: trixie (Debian 13, the default) or bookworm (Debian 12)
#       command: run in the clone; default: bash tools/test.sh
#       --user: as an ordinary account allowed to use sudo, rather than as root
#
# As root, with mmdebstrap (installed here when missing):
# - the root is made by `mmdebstrap --variant=minbase` from the release's default
#   mirror, with its updates and security suites, in build-debian-<suite>/root
#   inside this checkout, and holds a fresh clone of the commit checked out here
#   (HEAD, not the uncommitted changes) at /src;
# - with --user, the root also gets sudo and git, as a machine set up for a
#   contributor has them, and an ordinary account, "contributor", allowed to use
#   sudo without a password (no one is there to type one). That account clones
#   /src into its home and runs the command there, with its own rights; then
#   every file of its clone must still be its own, none root's;
# - it trusts the certificate authorities that this machine adds to Debian's
#   (/usr/local/share/ca-certificates), as the machine itself does;
# - /proc, /dev and /sys are bound into it and it gets a /tmp of its own (a tmpfs);
#   no service starts in it (policy-rc.d);
# - the machine's cache of Qt for Windows (ORVANNE_WINDOWS_CACHE, by default
#   /var/cache/orvanne-tools) is bound into it at the same place, so that
#   tools/windows.sh builds each release's Qt once per machine, not once per run
#   (the folders are named by the Debian version of their source: releases never
#   share one);
# - each folder named in ORVANNE_DEBIAN_BIND (separated by ":") is bound into it,
#   read-only, at the same place: the build's own files, such as the Windows
#   installer that tools/windows/uia_test.sh reads there;
# - ORVANNE_DEBIAN_OUT names a folder bound into it, writable, at the same place,
#   for what the command makes there (a release's files); once the command has
#   ended, everything in it is given to that folder's owner;
# - the variables named in ORVANNE_DEBIAN_ENV (separated by spaces) are passed
#   to the command, with their values here (such as SOURCE_DATE_EPOCH, or the
#   names of signing keys' files, whose folders ORVANNE_DEBIAN_BIND binds);
# - at the end, whatever happens, every process still running inside the root is
#   ended, everything mounted under it is unmounted, and the root is deleted.
#   Nothing but that cache is left outside build-debian-<suite>/, which is
#   emptied too.
# The command's exit status is this script's.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
as_user=false
if [ "${1:-}" = --user ]; then
  as_user=true
  shift
fi
suite="${1:-trixie}"
shift || true
[ "$#" -gt 0 ] || set -- bash tools/test.sh

fail() { echo "test_on_debian: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "must run as root (it makes a Debian root and mounts into it)"
case "$suite" in
  bookworm | trixie) ;;
  *) fail "unknown suite $suite: bookworm or trixie" ;;
esac
if ! command -v mmdebstrap >/dev/null 2>&1; then
  source "$ORVANNE_ROOT/tools/setup.sh"
  orvanne_apt_get update -q
  orvanne_apt_get install -y -q --no-install-recommends mmdebstrap
fi

work="$ORVANNE_ROOT/build-debian-$suite"
root="$work/root"

# What is mounted under a folder, and its removal only once nothing is.
source "$ORVANNE_ROOT/tools/mounts.sh"

# Ends what runs inside the root, then unmounts from the deepest mount up, and
# deletes the root only once nothing is mounted in it: the machine's cache of Qt
# for Windows, bound into it, is on the same file system, and would go with it.
clean_up() {
  local status=$?
  if [ -d "$root" ]; then
    orvanne_end_processes_in "$root" test_on_debian
    orvanne_unmount_under "$work" || status=1
    orvanne_remove_unmounted "$work" || status=1
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# A run that was killed may have left its mounts: they are undone first, and
# nothing is deleted while one remains.
orvanne_unmount_under "$work" || fail "mounts remain under $work; unmount them first"
orvanne_remove_unmounted "$work" || exit 1
mkdir -p "$work"

started=$SECONDS
echo "==> Debian $suite: root (mmdebstrap --variant=minbase)"
# No mirror given: mmdebstrap then takes the release's default mirror with its
# updates and security suites, as a fresh installation has.
include=ca-certificates
"$as_user" && include+=,sudo,git
mmdebstrap --quiet --variant=minbase --include="$include" "$suite" "$root"
printf '#!/bin/sh\n# No service starts in this root.\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The authorities this machine trusts besides Debian's (a company's or a proxy's,
# in /usr/local/share/ca-certificates), trusted in the root too: npm, which the
# bills' validator installs with, reaches its registry over TLS.
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" /usr/sbin/update-ca-certificates >/dev/null
fi
# The machine's name resolves, as the installer writes it (sudo looks it up).
[ -s "$root/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n' >"$root/etc/hosts"
printf '127.0.1.1\t%s\n' "$(uname -n)" >>"$root/etc/hosts"
git clone -q --no-hardlinks "$ORVANNE_ROOT" "$root/src"
git -C "$root/src" checkout -q --detach "$(git -C "$ORVANNE_ROOT" rev-parse HEAD)"
echo "    made in $((SECONDS - started)) s"

# The root is a mount of its own, as a system's root is: what changes the
# propagation of its mounts (unshare --propagation, which the Windows tests use
# for their small disk) needs one. Private: nothing mounted inside it is seen
# elsewhere.
mount --bind "$root" "$root"
mount --make-private "$root"
for dir in proc dev sys; do
  mount --rbind "/$dir" "$root/$dir"
  mount --make-rslave "$root/$dir"
done
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
windows_cache="${ORVANNE_WINDOWS_CACHE:-/var/cache/orvanne-tools}"
mkdir -p "$windows_cache" "$root$windows_cache"
mount --bind "$windows_cache" "$root$windows_cache"
IFS=: read -r -a shared <<< "${ORVANNE_DEBIAN_BIND:-}"
for dir in "${shared[@]}"; do
  [ -d "$dir" ] || fail "ORVANNE_DEBIAN_BIND: no folder $dir"
  mkdir -p "$root$dir"
  mount --bind "$dir" "$root$dir"
  mount -o remount,bind,ro "$root$dir"
done
out="${ORVANNE_DEBIAN_OUT:-}"
if [ -n "$out" ]; then
  [ -d "$out" ] || fail "ORVANNE_DEBIAN_OUT: no folder $out"
  mkdir -p "$root$out"
  mount --bind "$out" "$root$out"
fi
# The variables passed through, as NAME=value words for env.
passed=()
for name in ${ORVANNE_DEBIAN_ENV:-}; do
  [[ "$name" =~ ^[A-Z_][A-Z0-9_]*$ ]] || fail "ORVANNE_DEBIAN_ENV: not a variable name: $name"
  [ -n "${!name+set}" ] && passed+=("$name=${!name}")
done

# The account's name and its clone, with --user.
user=contributor
clone="/home/$user/orvanne-tools"
commit="$(git -C "$ORVANNE_ROOT" rev-parse HEAD)"
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
if "$as_user"; then
  in_root useradd --create-home --shell /bin/bash --groups sudo "$user"
  # /src stands for the published repository: git lets another account read a
  # repository of root's only where the machine says it may.
  in_root git config --system --add safe.directory /src/.git
  printf '%s ALL=(ALL:ALL) NOPASSWD: ALL\n' "$user" >"$root/etc/sudoers.d/$user"
  chmod 440 "$root/etc/sudoers.d/$user"
fi
# Runs a command inside the root, in the clone, as root or as the account.
in_clone() {
  if "$as_user"; then
    in_root setpriv --reuid="$user" --regid="$user" --init-groups \
      /usr/bin/env -i HOME="/home/$user" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
      TERM="${TERM:-dumb}" LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin ${CI:+CI="$CI"} \
      ORVANNE_WINDOWS_CACHE="$windows_cache" "${passed[@]}" \
      bash -c 'cd "$0" && exec "$@"' "$clone" "$@"
  else
    in_root ${CI:+CI="$CI"} ORVANNE_WINDOWS_CACHE="$windows_cache" "${passed[@]}" \
      bash -c 'cd /src && exec "$@"' command "$@"
  fi
}
if "$as_user"; then
  echo "==> Debian $suite: the account $user, allowed sudo, clones the project"
  in_root setpriv --reuid="$user" --regid="$user" --init-groups \
    /usr/bin/env -i HOME="/home/$user" PATH=/usr/bin:/bin \
    sh -c 'git -c advice.defaultBranchName=false clone -q /src "$0" &&
           git -C "$0" checkout -q --detach "$1"' "$clone" "$commit"
fi

started=$SECONDS
who="as root, in /src"
"$as_user" && who="as $user, in $clone"
echo "==> Debian $suite: $* ($who)"
status=0
# In the background, waited for: a signal to this script (a time limit, Ctrl+C)
# then cleans up at once instead of after the command.
in_clone "$@" </dev/null &
wait "$!" || status=$?
echo "    ran in $((SECONDS - started)) s, exit status $status"
if [ -n "$out" ]; then
  chown -hR "$(stat -c %u:%g "$out")" "$out"
fi
if "$as_user"; then
  # What the account's commands made is the account's: nothing of root's.
  foreign="$(in_root find "$clone" ! -user "$user" -printf '%u %p\n')"
  if [ -n "$foreign" ]; then
    echo "test_on_debian: files of $clone that are not $user's:" >&2
    printf '%s\n' "$foreign" | head -n 50 >&2
    [ "$status" -ne 0 ] || status=1
  else
    echo "    every file of $clone is $user's"
  fi
fi
exit "$status"
