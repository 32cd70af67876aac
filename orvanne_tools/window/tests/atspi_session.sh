#!/usr/bin/env bash
# Runs a command in a desktop session of its own, as a screen reader meets the
# program: a virtual X display on a free number, a private D-Bus session bus, the
# accessibility bus of at-spi2-core and a window manager. Everything started here
# is stopped on the way out, by its process id; nothing outside a scratch folder
# is touched.
# Usage: atspi_session.sh <command> [arguments...]
# Exit status: the command's; 77 when a tool of the session is missing.
set -u

for tool in Xvfb dbus-daemon openbox xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing: $tool"
    exit 77
  fi
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
# Debian's own Python, which has the distribution's pyatspi.
export ORVANNE_PYTHON=/usr/bin/python3
if [ -z "$launcher" ] || ! "$ORVANNE_PYTHON" -c 'import pyatspi' 2>/dev/null; then
  echo "missing: at-spi2-core or python3-pyatspi"
  exit 77
fi

scratch=$(mktemp -d)
pids=()
stop() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    # The accessibility bus launcher's own bus and registry die with their group.
    kill -- "-${pids[i]}" 2>/dev/null || kill "${pids[i]}" 2>/dev/null
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Each helper leads a process group of its own, so that its children stop with it.
start() {
  setsid "$@" &
  pids+=($!)
}

# Waits up to 10 s for a helper to write its first line to file: wait_for <file> <helper>.
wait_for() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "$2 did not start"
  exit 1
}

export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# -displayfd: the server picks a free display number and writes it once ready.
start Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$scratch/display"
wait_for "$scratch/display" Xvfb
export DISPLAY=":$(head -n1 "$scratch/display")"

start dbus-daemon --session --nofork --address="unix:path=$scratch/session_bus" \
  --print-address=4 4>"$scratch/bus_address"
wait_for "$scratch/bus_address" dbus-daemon
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/session_bus"

# Qt and the clients find the accessibility bus through the session bus.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
start "$launcher" --launch-immediately
start openbox --sm-disable
sleep 1

"$@"
