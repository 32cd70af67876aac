#!/usr/bin/env bash
# Builds the program and photographs it as a user sees it, on a virtual X display:
# each of the four tabs after a default simulation (and a click on the capacity
# and comparison buttons), the open File menu and the About box, then Qt's own
# texts in French: a field's context menu, the save dialog and its question before
# replacing a file (answered No, nothing is written), at the minimum
# window size Qt opens it at on a 1920 x 1080 screen (its minimum: 1200 wide, and
# as high as the pages need, at least 800) and filling that screen. The pictures go
# to <build>/screenshots/.
#
#   tools/screenshots.sh [build folder]      (default: build)
#
# tools/run.sh, on a display it started itself, also uses it to save the window
# alone after a default simulation:
#
#   tools/screenshots.sh --fenetre <program> <picture.png>
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Finds a push button on the screen picture read from standard input (PPM) and
# prints the point to click: a rectangle at least 100 pixels wide and 42 high
# whose left and right edges hold the button's colour. "solid" looks for the
# plain primary button, "gradient" for the primary-to-secondary one of the
# simulation tab.
find_button() {
  python3 -c "$FIND_BUTTON" "$1"
}
FIND_BUTTON='
import sys

mode = sys.argv[1]
data = sys.stdin.buffer.read()
fields = data.split(maxsplit=4)  # magic, width, height, maximum, pixels
if len(fields) < 5 or fields[0] != b"P6" or fields[3] != b"255":
    sys.exit("not an 8-bit PPM picture")
width, height = int(fields[1]), int(fields[2])
pixels = data[len(data) - 3 * width * height:]

primary, secondary = (0x4F, 0x46, 0xE5), (0x10, 0xB9, 0x81)
span = [s - p for p, s in zip(primary, secondary)]
span_length = sum(d * d for d in span)

def matches(x, y):
    i = 3 * (y * width + x)
    c = tuple(pixels[i:i + 3])
    if mode == "solid":
        return c == primary
    t = sum((c[k] - primary[k]) * span[k] for k in range(3)) / span_length
    if not 0.0 <= t <= 1.0:
        return False
    return sum((c[k] - primary[k] - t * span[k]) ** 2 for k in range(3)) <= 16

def column_holds(x, y, length):
    return y + length <= height and all(matches(x, y + dy) for dy in range(length))

for y in range(height):
    x = 0
    while x < width:
        if not matches(x, y):
            x += 1
            continue
        start = x
        while x < width and matches(x, y):
            x += 1
        if x - start >= 100 and column_holds(start + 8, y, 42) and column_holds(x - 9, y, 42):
            print((start + x) // 2, y + 21)
            sys.exit(0)
sys.exit("button not found")
'

# Prints the id of the program's window once it is viewable (tools/x11_window.sh);
# waits at most $2 seconds. On failure says so, ends the program and fails.
wait_for_window() {
  local pid="$1" seconds="$2" window
  if ! window="$(bash "$ORVANNE_ROOT/tools/x11_window.sh" wait '^Orvanne Tools v' "$seconds")"; then
    echo "la fenêtre n'est pas apparue" >&2
    kill "$pid"
    return 1
  fi
  echo "$window"
}

# xdotool on the window, again should it end on an X error (tools/x11_window.sh).
on_window() {
  bash "$ORVANNE_ROOT/tools/x11_window.sh" act "$@"
}

# One session on a 1920 x 1080 display: "initiale" keeps the size Qt chose,
# "plein-ecran" makes the window fill the display.
photograph() {
  local size="$1" out="$2" program="$3"
  local width=1920 height=1080
  # The save dialog opens in the program's folder, where a schedule file stands.
  local folder
  folder="$(mktemp -d)"
  : > "$folder/amortissement.csv"
  (cd "$folder" && exec "$program") &
  local pid=$! window
  window="$(wait_for_window "$pid" 10)" || return 1
  on_window windowmove --sync "$window" 0 0
  if [ "$size" = plein-ecran ]; then
    on_window windowsize --sync "$window" "$width" "$height"
  fi
  on_window windowfocus --sync "$window"
  sleep 1

  shoot() { sleep 0.7; import -window root "$out/$size-$1.png"; }
  click_button() {
    local point
    point="$(import -window root -depth 8 ppm:- | find_button "$1")"
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    xdotool mousemove 0 "$((height - 1))"  # the pointer leaves the button
  }

  # Ctrl+Tab goes to the next tab; Alt+F and Alt+A open the menus, and Up from
  # the open Help menu reaches its last entry, the About box.
  shoot 0-demarrage
  xdotool key Menu  # the amount field has the focus at start
  shoot 8-menu-champ
  xdotool key Escape
  click_button gradient
  shoot 1-simulation
  xdotool key ctrl+Tab
  sleep 0.5
  click_button solid
  shoot 2-capacite
  xdotool key ctrl+Tab
  sleep 0.5
  click_button solid
  shoot 3-comparaison
  xdotool key ctrl+Tab
  shoot 4-amortissement

  xdotool key alt+f
  shoot 5-menu-fichier
  xdotool key Escape Escape
  xdotool key alt+a
  shoot 6-menu-aide
  xdotool key Up Return
  shoot 7-a-propos
  xdotool key Return
  sleep 0.5
  on_window windowfocus --sync "$window"  # no window manager gives it back
  xdotool key alt+f
  sleep 0.5
  xdotool key Down Return  # "📊 Exporter en Excel"
  shoot 9-enregistrer
  xdotool key Return  # amortissement.csv already exists
  shoot 9-remplacer
  xdotool key Escape  # No
  sleep 0.5
  xdotool key Escape  # the dialog is cancelled
  sleep 0.5

  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$folder"
}

# The window alone, without the rest of the display, after a default simulation:
# the picture tools/run.sh saves and the README shows. The display has no window
# manager, hence no title bar. The file keeps the pixels only: no date, no other
# text. Should the button not be found, the picture shows the window unsimulated
# rather than none. The first start on a fresh machine also fills the font cache,
# hence the longer wait.
photograph_window() {
  local program="$1" picture="$2"
  "$program" &
  local pid=$! window
  window="$(wait_for_window "$pid" 30)" || return 1
  on_window windowfocus --sync "$window"
  sleep 1
  local point
  if point="$(import -window root -depth 8 ppm:- | find_button gradient)"; then
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    # The pointer leaves the button, for the bottom left corner of the display.
    xdotool mousemove 0 "$(($(xdotool getdisplaygeometry | cut -d ' ' -f 2) - 1))"
  else
    echo "Bouton « CALCULER » introuvable : capture de la fenêtre sans simulation." >&2
  fi
  sleep 0.7
  import -window "$window" -strip -define png:exclude-chunks=date,time "$picture"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# Runs inside tools/test_desktop.sh, one display per size.
if [ "${1:-}" = "--session" ]; then
  photograph "$2" "$3" "$4"
  exit
fi
# Runs on a display tools/run.sh started.
if [ "${1:-}" = "--fenetre" ]; then
  photograph_window "$2" "$3"
  exit
fi

source "$ORVANNE_ROOT/tools/setup.sh"
orvanne_install_packages 1 3
build="$(realpath -m "${1:-$ORVANNE_ROOT/build}")"
orvanne_step 2 3 "compilation du programme ($build)"
(cd "$ORVANNE_ROOT" && cmake --preset program -B "$build" >/dev/null)
cmake --build "$build" --target orvanne_tools -j "$(nproc)"
orvanne_step 3 3 "captures sur un écran virtuel de 1920 × 1080"
out="$build/screenshots"
mkdir -p "$out"
rm -f "$out"/*.png
for size in initiale plein-ecran; do
  bash "$ORVANNE_ROOT/tools/test_desktop.sh" --x11=1920x1080 --needs xdotool,import -- \
    bash "${BASH_SOURCE[0]}" --session \
    "$size" "$out" "$build/bin/orvanne_tools"
done
echo "Captures : $out"
ls "$out"
