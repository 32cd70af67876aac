#!/usr/bin/env bash
# Builds the program in build/ and starts it. Without a display, starts it on a
# virtual X display, runs a default simulation, saves a picture of the window and
# ends it.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"
build="$ORVANNE_ROOT/build"

orvanne_install_packages 1 4
orvanne_step 2 4 "configuration (build/)"
orvanne_configure program
orvanne_step 3 4 "compilation du programme (build/)"
orvanne_build program --target orvanne_tools
program="$build/bin/orvanne_tools"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  orvanne_step 4 4 "lancement du programme"
  exec "$program" "$@"
fi

orvanne_step 4 4 "pas d'écran : le programme tourne sur un écran virtuel le temps d'une simulation et d'une capture"
screenshot="$build/orvanne_tools.png"
rm -f "$screenshot"
bash "$ORVANNE_ROOT/tools/test_desktop.sh" --x11=1920x1080 --needs xdotool,import -- \
  bash "$ORVANNE_ROOT/tools/screenshots.sh" --fenetre "$program" "$screenshot"
echo "Capture de la fenêtre après une simulation par défaut : $screenshot"
