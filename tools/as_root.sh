#!/usr/bin/env bash
# Runs a test with root's rights, for the cases that need them (device nodes,
# another user, file systems of their own):
#
#   tools/as_root.sh -- command [arguments...]
#
# Run as root, it runs the command at once; run by another account, through
# `sudo -n`, which never asks for a password: tools/test.sh asks it once, before
# these tests (orvanne_root_ctest in tools/setup.sh). The environment goes
# through sudo whole, but for what belongs to the account (HOME, USER, its
# desktop and session).
#
# As root the command runs in a mount namespace of its own, so that a mount it
# leaves behind ends with it, and in a scratch folder under /tmp that everyone
# may enter (the tests hand parts of it to nobody): its working folder, TMPDIR,
# HOME and XDG folders. Nothing root writes lands among the account's files, and
# the scratch folder is deleted at the end.
#
# Exit status: the command's; when sudo cannot run it without asking, 77
# (skipped), saying what is needed, or 1 where every case must run
# (ORVANNE_REQUIRE_ALL=1).
set -u
me="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
say() { echo "as_root: $*" >&2; }

inside=false
if [ "${1:-}" = --inside ]; then
  inside=true
  shift
fi
[ "${1:-}" = -- ] && shift
[ "$#" -gt 0 ] || { say "no command to run"; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
  "$inside" && { say "sudo did not make this root"; exit 1; }
  why=""
  if ! command -v sudo >/dev/null 2>&1; then
    why="sudo is not installed"
  elif ! sudo -n true 2>/dev/null; then
    why="sudo -n cannot run a command for $(id -un) without a password now"
  fi
  if [ -n "$why" ]; then
    say "this test needs root's rights and $why: run it as root, or after \`sudo -v\` in the same terminal (tools/test.sh asks once), or give the account sudo without a password"
    [ "${ORVANNE_REQUIRE_ALL:-0}" = 1 ] && exit 1
    exit 77
  fi
  environment=()
  while IFS= read -r -d '' variable; do
    case "${variable%%=*}" in
      HOME | USER | LOGNAME | MAIL | SHELL | SUDO_* | XDG_* | BASH_FUNC_* | DISPLAY | \
        WAYLAND_DISPLAY | XAUTHORITY | DBUS_SESSION_BUS_ADDRESS) ;;
      *) environment+=("$variable") ;;
    esac
  done < <(env -0)
  exec sudo -n -- env -i "${environment[@]}" bash "$me" --inside -- "$@"
fi

scratch="$(mktemp -d /tmp/orvanne-root.XXXXXX)" || exit 1
child=""
clean_up() {
  local status=$?
  [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child"
  rm -rf --one-file-system "$scratch"
  exit "$status"
}
trap clean_up EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

export HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$TMPDIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
chmod 755 "$scratch" "$TMPDIR"
cd "$scratch" || exit 1
# In the background, waited for: a signal then ends it and cleans up at once.
unshare --mount --propagation private -- "$@" &
child=$!
wait "$child"
status=$?
child=""
exit "$status"
