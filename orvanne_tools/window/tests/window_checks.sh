#!/usr/bin/env bash
# What a desktop sees of the real program's window, one check a command, each run
# inside tools/test_desktop.sh, which gives it its display:
#
#   window_checks.sh closes <program> <x11_close_window> [program arguments...]
#       (an X display) starts the program, closes its window as the title bar's
#       button would, and passes when the program then ends with exit status 0;
#   window_checks.sh identity <program> <x11_close_window> <desktop entry>
#       (an X display without a window manager, xprop and xdotool) checks what a
#       desktop learns from the window: the icon Qt sets on it (_NET_WM_ICON, at
#       each size of the hicolor theme) and the class that the desktop entry's
#       StartupWMClass names; then closes the window and expects exit status 0;
#   window_checks.sh wayland <program> <window module> <x11_close_window> <Qt plugin folder> <app id>
#       (weston and an X display) the program and Wayland, see check_wayland;
#   window_checks.sh fits <program> <Qt plugin folder> <WxH> [VARIABLE=value...]
#       (mutter with one WxH monitor) the window with Qt's own decoration on
#       screen, see check_fits.
#
# The window is found by its title, ORVANNE_WINDOW_TITLE: the program's name and
# the build's version, as CMake gives it to the tests.
set -u
title="${ORVANNE_WINDOW_TITLE:?the window title, ORVANNE_WINDOW_TITLE, is not set}"
x11_window="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../tools" && pwd)/x11_window.sh"

check_closes() {
  local program=$1 closer=$2
  shift 2
  "$program" "$@" &
  local pid=$!
  if ! "$closer" "$title" 30; then
    kill "$pid"
    exit 3
  fi
  wait "$pid"
  local status=$?
  echo "exit status: $status"
  exit "$status"
}

check_identity() {
  local program=$1 closer=$2 entry=$3
  fail() { echo "identity: $*" >&2; exit 1; }
  "$program" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null' EXIT
  # The window once viewable, as a desktop meets it (tools/x11_window.sh).
  local window
  window=$(bash "$x11_window" wait --exact "$title" 30) || fail "no window"

  local icons expected
  icons=$(xprop -len 16777216 -id "$window" -notype _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " ")
  echo "_NET_WM_ICON: $icons"
  expected="Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) Icon (256 x 256) "
  [ "$icons" = "$expected" ] || fail "_NET_WM_ICON holds $icons"

  local class startup_class
  class=$(xprop -id "$window" -notype WM_CLASS)
  echo "$class"
  startup_class=$(sed -n "s/^StartupWMClass=//p" "$entry")
  [ -n "$startup_class" ] || fail "the desktop entry has no StartupWMClass"
  [[ "$class" == "WM_CLASS = \"$startup_class\", "* ]] \
    || fail "StartupWMClass=$startup_class does not name the window: $class"

  "$closer" "$title" 30 || fail "the window did not close"
  wait "$pid"
  local status=$?
  trap - EXIT
  echo "exit status: $status"
  exit "$status"
}

# The program and Wayland, on the launcher's headless weston (its protocol log in
# ORVANNE_DESKTOP_WESTON_LOG) with an X display beside it:
# 1. with Qt's Wayland plugin it starts natively on Wayland: the compositor's
#    protocol log shows its window's title, the app_id of its desktop entry, and
#    a buffer drawn on the window;
# 2. without the plugin (a copy of the program whose qt.conf points Qt at a plugin
#    folder holding every platform plugin but Wayland's, as when qt6-wayland is not
#    installed) and with no X display, it names the package to install and ends
#    with 1;
# 3. without the plugin and no compositor behind WAYLAND_DISPLAY, no display is
#    reachable, and it says so;
# 4. without the plugin but with an X display too, Qt falls back to X11: the
#    window opens there and closes normally.
check_wayland() {
  local program=$1 module=$2 closer=$3 qt_plugins=$4 app_id=$5
  if ! compgen -G "$qt_plugins/platforms/libqwayland*.so" >/dev/null; then
    if [ "${ORVANNE_REQUIRE_ALL:-0}" = 1 ]; then
      echo "Qt's Wayland plugin (qt6-wayland) is not installed, although every tool should be"
      exit 1
    fi
    echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"
    exit 77
  fi
  local scratch="$ORVANNE_DESKTOP_SCRATCH" log="$ORVANNE_DESKTOP_WESTON_LOG"
  local display="$DISPLAY"
  program_pid=""
  trap '[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null' EXIT
  local failures=0
  fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

  # Waits up to 30 s for a command to succeed.
  await() {
    for _ in $(seq 300); do
      if "$@"; then return 0; fi
      sleep 0.1
    done
    return 1
  }

  # The session as a Wayland desktop sets it; nothing of the caller's leaks in.
  local session=(env -u DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH
                 XAUTHORITY="$scratch/Xauthority" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
                 XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$WAYLAND_DISPLAY")

  # 1. Natively on Wayland.
  "${session[@]}" "$program" > "$scratch/native.out" 2>&1 &
  program_pid=$!
  # Weston's protocol log: "client 0x... rq object@id.request(arguments)"; newer
  # versions add the client's "(PID n)" before "rq", and may write "#" for "@".
  local app_id_line="rq xdg_toplevel[@#][0-9]+\.set_app_id\(\"${app_id//./\\.}\"\)"
  local title_text
  title_text="$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<< "$title")"
  app_id_sent() { grep -qE "$app_id_line" "$log"; }
  if await app_id_sent; then
    local line client by_client
    line=$(grep -E "$app_id_line" "$log" | head -n 1)
    client=$(grep -oE 'client 0x[0-9a-f]+' <<< "$line" | cut -d' ' -f2)
    by_client="client $client( \(PID [0-9]+\))? rq "
    if [[ "$line" =~ \(PID\ ([0-9]+)\) ]] && [ "${BASH_REMATCH[1]}" != "$program_pid" ]; then
      fail "native: the app_id came from process ${BASH_REMATCH[1]}, not the program ($program_pid)"
    fi
    drawn() { grep -qE "${by_client}wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]" "$log"; }
    grep -qE "${by_client}xdg_toplevel[@#][0-9]+\.set_title\(\"${title_text}\"\)" "$log" \
      || fail "native: the window's title did not reach the compositor"
    await drawn || fail "native: no buffer was attached to the window"
    grep -E "${by_client}xdg_toplevel[@#][0-9]+\.set_(app_id|title)" "$log" | sed 's/^.*rq /compositor saw: /'
  else
    fail "native: the compositor saw no app_id $app_id"
    grep 'set_app_id' "$log"
    cat "$scratch/native.out"
  fi
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null
  program_pid=""

  # A copy of the program for which Qt has every platform plugin but Wayland's.
  local copy="$scratch/copy" module_relpath
  mkdir -p "$copy/bin" "$copy/plugins/platforms"
  cp "$program" "$copy/bin/"
  module_relpath=$(realpath --relative-to="$(dirname "$program")" "$module")
  mkdir -p "$(dirname "$copy/bin/$module_relpath")"
  ln -s "$(realpath "$module")" "$copy/bin/$module_relpath"
  local plugin kind
  for plugin in "$qt_plugins"/platforms/*.so; do
    case "$(basename "$plugin")" in
      libqwayland*) ;;
      *) ln -s "$plugin" "$copy/plugins/platforms/" ;;
    esac
  done
  for kind in "$qt_plugins"/*/; do
    case "$(basename "$kind")" in
      platforms | wayland-*) ;;
      *) ln -s "$kind" "$copy/plugins/$(basename "$kind")" ;;
    esac
  done
  printf '[Paths]\nPlugins = %s\n' "$copy/plugins" > "$copy/bin/qt.conf"
  local without_plugin
  without_plugin="$copy/bin/$(basename "$program")"

  # Runs the copy: expects exit status 1, nothing on standard output and exactly
  # the given message on standard error.
  expect_message() {
    local name=$1 message=$2
    shift 2
    timeout 30 "$@" "$without_plugin" > "$scratch/out" 2> "$scratch/err" < /dev/null
    local status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status"
    [ ! -s "$scratch/out" ] || fail "$name: standard output: $(cat "$scratch/out")"
    [ "$(cat "$scratch/err")" = "$message" ] || fail "$name: standard error: $(cat "$scratch/err")"
    echo "$name:"
    cat "$scratch/err"
  }

  # 2. Wayland answers, its plugin is missing, no X display.
  expect_message "plugin missing" \
"❌ Orvanne Tools ne peut pas ouvrir sa fenêtre : un affichage Wayland est joignable, mais le module Wayland de Qt n'est pas installé.
   Installez-le avec : sudo apt install qt6-wayland" \
    "${session[@]}"

  # 3. The plugin is missing, and nothing answers at WAYLAND_DISPLAY.
  expect_message "no compositor" \
"❌ Orvanne Tools ne peut pas ouvrir sa fenêtre : aucun affichage graphique (X11 ou Wayland) n'est joignable.
   Lancez-le depuis une session de bureau, ou sans affichage avec : orvanne_tools -platform offscreen" \
    "${session[@]}" WAYLAND_DISPLAY=wayland-absent

  # 4. The plugin is missing, and an X display is there too.
  "${session[@]}" DISPLAY="$display" bash -c '
    "$1" &
    pid=$!
    if ! "$2" "$3" 30; then kill "$pid"; exit 3; fi
    wait "$pid"
  ' x11_fallback "$without_plugin" "$closer" "$title"
  local status=$?
  [ "$status" -eq 0 ] || fail "X11 fallback: exit status $status"
  echo "X11 fallback: exit status $status"

  if [ "$failures" -ne 0 ]; then
    exit 1
  fi
  echo "PASS: wayland"
}

# The program under GNOME's mutter (headless, one virtual monitor, GNOME's settings
# but that nearly screen-sized windows are not maximized). mutter draws no window
# frames, so Qt draws its own decoration around the window: "adwaita" where the
# desktop says GNOME and this Qt has it, "bradient" otherwise. Passes when
# - the window, decoration included (the window geometry the program declares to
#   the compositor), lies within the output, as the program's Wayland protocol log
#   shows it;
# - mutter places it there: its geometry log puts the same rectangle within the
#   output. The status bar, the bottom row of the window inside the decoration's
#   border, is then on screen.
check_fits() {
  local program=$1 qt_plugins=$2 expected=$3
  shift 3
  local failures=0
  fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
  if ! compgen -G "$qt_plugins/platforms/libqwayland*.so" >/dev/null; then
    echo "missing: Qt's Wayland plugin (package qt6-wayland)"
    [ "${ORVANNE_REQUIRE_ALL:-0}" = 1 ] && exit 1
    exit 77
  fi
  local adwaita=false
  if compgen -G "$qt_plugins/wayland-decoration-client/libadwaita*.so" >/dev/null; then
    adwaita=true
  fi
  local mutter_log="${ORVANNE_DESKTOP_MUTTER_LOG:?run under tools/test_desktop.sh --mutter}"
  local log="$ORVANNE_DESKTOP_SCRATCH/program.log"
  # Wayland protocol objects in the client's log: "name@id" ("name#id" in newer
  # libwayland versions).
  local id='[@#]([0-9]+)'

  # The program until its window has been drawn and its size has settled.
  env -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_WAYLAND_DECORATION \
    -u QT_WAYLAND_DISABLE_WINDOWDECORATION -u XDG_CURRENT_DESKTOP \
    QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1 "$@" \
    "$program" > "$log" 2>&1 < /dev/null &
  local pid=$! waited
  for waited in $(seq 300); do
    grep -qE "xdg_surface$id\.set_window_geometry\(" "$log" \
      && grep -qE "wl_surface$id\.attach\(wl_buffer" "$log" && break
    sleep 0.1
  done
  if [ "$waited" -ge 300 ]; then
    kill "$pid"
    tail -n 20 "$log"
    fail "no window was drawn within 30 s"
    exit 1
  fi
  # Settled: two seconds without a new size asked for, declared or acknowledged.
  local last="" now quiet=0
  for _ in $(seq 300); do
    now=$(grep -cE "(configure|set_window_geometry|set_min_size|set_max_size)\(" "$log")
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0 last=$now; fi
    [ "$quiet" -ge 20 ] && break
    sleep 0.1
  done
  kill "$pid"
  wait "$pid" 2>/dev/null

  local mode scale output_w output_h
  mode=$(grep -oE "wl_output$id\.mode\([0-9]+, [0-9]+, [0-9]+" "$log" | tail -n 1)
  scale=$(grep -oE "wl_output$id\.scale\([0-9]+" "$log" | tail -n 1 | grep -oE '[0-9]+$')
  read -r output_w output_h <<< "$(sed -E 's/.*\([0-9]+, ([0-9]+), ([0-9]+)$/\1 \2/' <<< "$mode")"
  output_w=$((output_w / ${scale:-1})) output_h=$((output_h / ${scale:-1}))

  # The main window's xdg_surface: the one that became a toplevel.
  local toplevel surface
  toplevel=$(grep -oE "xdg_surface$id\.get_toplevel\(new id xdg_toplevel$id\)" "$log" | head -n 1)
  surface=$(sed -E "s/^xdg_surface$id.*/\1/" <<< "$toplevel")
  [ -n "$surface" ] || { fail "no toplevel window in the protocol log"; exit 1; }
  local geometry x y w h min
  geometry=$(grep -oE "xdg_surface[@#]$surface\.set_window_geometry\([-0-9, ]+\)" "$log" | tail -n 1)
  read -r x y w h <<< "$(grep -oE -- '-?[0-9]+' <<< "${geometry#*(}" | tr '\n' ' ')"
  min=$(grep -oE "set_min_size\([0-9, ]+\)" "$log" | tail -n 1)
  echo "output ${output_w}x${output_h}; window geometry ${w}x${h} at ($x, $y) of its surface; last $min"
  [ "${output_w}x${output_h}" = "$expected" ] \
    || { fail "the program saw a ${output_w}x${output_h} output, not $expected"; exit 1; }

  if [ "$w" -gt "$output_w" ] || [ "$h" -gt "$output_h" ]; then
    fail "the window, decoration included, is ${w}x${h}, larger than the ${output_w}x${output_h} output"
  fi
  if "$adwaita" && [[ " $* " == *" XDG_CURRENT_DESKTOP=GNOME "* ]] && [ "$x" -le 0 ]; then
    fail "adwaita, which draws a shadow around the window, did not decorate it"
  fi

  # Where mutter put it: the rectangle its last constraint gave the window (its
  # constraints run whenever the window's size changes), which must be the window
  # geometry the program declared, within the output. mutter 43 writes it
  # "x,y +width,height", mutter 48 "x,y widthxheight".
  local rectangle='(-?[0-9]+),(-?[0-9]+) \+?([0-9]+)[,x]([0-9]+)'
  local placed px py pw ph
  placed=$(grep -oE "info->current is $rectangle after constrain_[a-z_]+" "$mutter_log" | tail -n 1)
  [ -n "$placed" ] || { fail "mutter's geometry log shows no placement of the window"; exit 1; }
  read -r px py pw ph <<< "$(sed -E "s/info->current is $rectangle .*/\1 \2 \3 \4/" <<< "$placed")"
  echo "mutter placed it at ($px, $py), ${pw}x${ph}"
  if [ "$pw" != "$w" ] || [ "$ph" != "$h" ]; then
    fail "mutter fitted the window to ${pw}x${ph}, the program kept it at ${w}x${h}"
  fi
  if [ "$px" -lt 0 ] || [ "$py" -lt 0 ] || [ $((px + pw)) -gt "$output_w" ] \
     || [ $((py + ph)) -gt "$output_h" ]; then
    fail "the window's bottom, and the status bar, lie off the ${output_w}x${output_h} output"
  fi
  [ "$failures" -eq 0 ] || exit 1
  echo "PASS: fits"
}

check="${1:-}"
shift || true
case "$check" in
  closes) check_closes "$@" ;;
  identity) check_identity "$@" ;;
  wayland) check_wayland "$@" ;;
  fits) check_fits "$@" ;;
  *) echo "usage: window_checks.sh closes|identity|wayland|fits arguments..." >&2; exit 2 ;;
esac
