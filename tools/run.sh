#!/usr/bin/env bash
# Builds the program and starts it. Without a display, starts it on a virtual X
# display, saves a screenshot of the window and ends it.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

orvanne_install_packages
orvanne_configure
cmake --build "$ORVANNE_ROOT/build" --target orvanne_tools -j "$(nproc)"
program="$ORVANNE_ROOT/build/bin/orvanne_tools"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

screenshot="$ORVANNE_ROOT/build/orvanne_tools.png"
export ORVANNE_PROGRAM="$program" ORVANNE_SCREENSHOT="$screenshot"
xvfb-run -a -s "-screen 0 1400x950x24" bash -c '
  "$ORVANNE_PROGRAM" &
  pid=$!
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "Orvanne Tools v" && break
    sleep 0.1
  done
  sleep 1
  import -window root "$ORVANNE_SCREENSHOT"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
'
echo "Pas d'écran : le programme a tourné sur un écran virtuel. Capture : $screenshot"
