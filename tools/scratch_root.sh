# shellcheck shell=bash
# Sourced by the tests that need a Debian root of their own, never the machine's
# package database or accounts: a fresh minimal root of this machine's release,
# in a scratch folder of the checkout, gone at the end whatever happens.
#
#   orvanne_scratch_root <test name> [mmdebstrap option...]
#
# Sets scratch (the folder) and root (the root in it), makes the root with
# mmdebstrap --variant=minbase and the options given, binds /proc into it and
# gives it the machine's name servers. At the script's exit, every process
# still running in the root is ended, everything mounted is unmounted and the
# folder deleted; a function orvanne_scratch_root_before_clean_up, if the test
# defines one, runs first. Not under /tmp, which may be mounted nodev (as in
# tools/test_on_debian.sh's roots): the root's own device nodes must open.
source "$ORVANNE_ROOT/tools/mounts.sh"
# Root's tools (chroot, and useradd in the root) are in sbin, which an account's
# PATH, kept through sudo by tools/as_root.sh, may lack.
PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"

orvanne_scratch_root() {
  local name="$1" suite
  shift
  [ "$(id -u)" -eq 0 ] || { echo "❌ $name: must run as root (it makes a Debian root)" >&2; exit 1; }
  command -v mmdebstrap >/dev/null || { echo "❌ $name: mmdebstrap is missing (Debian package mmdebstrap)" >&2; exit 1; }
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  case "$suite" in
    bookworm | trixie) ;;
    *) echo "❌ $name: this machine runs ${suite:-an unknown release}: the test runs on Debian 12 or 13" >&2; exit 1 ;;
  esac
  scratch="$(mktemp -d "$ORVANNE_ROOT/build-$name.XXXXXX")"
  root="$scratch/root"
  orvanne_scratch_root_name="$name"
  trap orvanne_scratch_root_clean_up EXIT
  trap 'exit 130' INT TERM
  mmdebstrap --quiet --variant=minbase "$@" "$suite" "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount --bind /proc "$root/proc"
}

orvanne_scratch_root_clean_up() {
  local status=$?
  if declare -F orvanne_scratch_root_before_clean_up >/dev/null; then
    orvanne_scratch_root_before_clean_up || true
  fi
  orvanne_end_processes_in "$root" "$orvanne_scratch_root_name"
  orvanne_unmount_under "$scratch" || status=1
  orvanne_remove_unmounted "$scratch" || status=1
  exit "$status"
}
