#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X display (Xvfb) on a free
# display number with a window manager (openbox), both stopped when the command
# ends; passes on the command's exit status. The command's home, configuration,
# cache and run-time folders are a scratch folder, and it has no D-Bus session,
# so nothing of this machine's desktop or user reaches it or is changed.
# Exits with 77 (skipped) when Xvfb, openbox or xdotool is missing.
# Usage: under_desktop.sh <command> [arguments...]
set -u
for tool in Xvfb openbox xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed"
    exit 77
  fi
done

scratch="$(mktemp -d)"
xvfb_pid="" openbox_pid=""
stop() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap stop EXIT

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A bus that does not exist: no session bus is looked for or started.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
unset WAYLAND_DISPLAY

# Xvfb picks a free display number itself and writes it on the descriptor.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
if ! [ -s "$scratch/display" ]; then
  echo "Xvfb did not start:"; cat "$scratch/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"

openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
openbox_pid=$!
# The window manager is in charge once it has set its check window on the root.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$@"
