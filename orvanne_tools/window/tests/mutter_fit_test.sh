#!/usr/bin/env bash
# The program on GNOME's Wayland session at the common laptop sizes: under mutter,
# headless on one virtual monitor of 1366 x 768, then of 1280 x 720, with a
# runtime folder, session bus and settings of the test's own. mutter draws no
# window frames, so Qt draws its own decoration around the window: "adwaita" where
# the desktop says GNOME and this Qt has it, "bradient" otherwise. With each of
# the two desktops:
# - the window, decoration included (the window geometry the program declares to
#   the compositor), lies within the output, as the program's Wayland protocol log
#   shows it;
# - mutter places it there: its geometry log puts the same rectangle within the
#   output. The status bar, the bottom row of the window inside the decoration's
#   border, is then on screen.
# GNOME maximizes a window that opens nearly as large as the screen; that is
# turned off here, so that the window's own size is judged.
# Usage: mutter_fit_test.sh <program> <Qt plugin folder>
# Exit status: 0 when every case passes, 1 on a failure, 77 when a tool is missing
# (1 then too when ORVANNE_REQUIRE_ALL=1: every tool should have been installed).
set -u
program=$1 qt_plugins=$2

missing=()
command -v mutter >/dev/null || missing+=("mutter (package mutter)")
command -v dbus-daemon >/dev/null || missing+=("dbus-daemon (package dbus-daemon)")
command -v dbus-send >/dev/null || missing+=("dbus-send (package dbus-bin)")
compgen -G "$qt_plugins/platforms/libqwayland*.so" >/dev/null \
  || missing+=("Qt's Wayland plugin (package qt6-wayland)")
if [ "${#missing[@]}" -gt 0 ]; then
  for tool in "${missing[@]}"; do echo "missing: $tool"; done
  if [ "${ORVANNE_REQUIRE_ALL:-}" = 1 ]; then
    echo "FAIL: ORVANNE_REQUIRE_ALL=1, and this test cannot run without them"
    exit 1
  fi
  exit 77
fi
adwaita=false
if compgen -G "$qt_plugins/wayland-decoration-client/libadwaita*.so" >/dev/null; then
  adwaita=true
fi

scratch=$(mktemp -d)
bus_pid="" mutter_pid="" program_pid=""
# Stops what this test started, the newest first, by process id.
stop() {
  local pid
  for pid in "$program_pid" "$mutter_pid" "$bus_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
  done
  program_pid="" mutter_pid="" bus_pid=""
}
trap 'stop; rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Waits up to 30 s for a command to succeed.
await() {
  for _ in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Nothing of the caller's session leaks in, and nothing is written outside scratch.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
  "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH \
  QT_WAYLAND_DECORATION QT_WAYLAND_DISABLE_WINDOWDECORATION XDG_CURRENT_DESKTOP
# GNOME's settings from a file of the test's own, at their defaults but one.
export GSETTINGS_BACKEND=keyfile
printf '[org/gnome/mutter]\nauto-maximize=false\n' > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

# A session bus that starts no service of its own accord: nothing runs that the
# test does not stop.
cat > "$scratch/session.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$scratch/session_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/session_bus"

# Starts mutter on its own session bus: headless, Wayland only, one virtual monitor
# of the given size. Sets bus_pid and mutter_pid, and returns once the bus and
# mutter answer and mutter shows that monitor.
# Usage: start_mutter <width>x<height> <Wayland socket name> <log>
start_mutter() {
  local size=$1 socket=$2 log=$3
  dbus-daemon --nofork --config-file="$scratch/session.conf" > "$scratch/bus.log" 2>&1 &
  bus_pid=$!
  bus_ready() { dbus-send --session --dest=org.freedesktop.DBus --type=method_call \
                  / org.freedesktop.DBus.GetId >/dev/null 2>&1; }
  await bus_ready || { echo "the session bus did not start"; cat "$scratch/bus.log"; return 1; }

  # The geometry log tells where mutter puts each window.
  MUTTER_VERBOSE=1 MUTTER_DEBUG=geometry \
    mutter --headless --wayland --no-x11 --virtual-monitor "$size" \
    --wayland-display="$socket" > "$log" 2>&1 &
  mutter_pid=$!
  monitor_shown() {
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || return 1
    dbus-send --session --print-reply --dest=org.gnome.Mutter.DisplayConfig \
      /org/gnome/Mutter/DisplayConfig org.gnome.Mutter.DisplayConfig.GetCurrentState \
      2>/dev/null | grep -q "\"${size}@"
  }
  if ! await monitor_shown; then
    echo "mutter did not start with a ${size} monitor"
    tail -n 30 "$log"
    return 1
  fi
}

# Wayland protocol objects in the client's log: "name@id" ("name#id" in newer
# libwayland versions).
id='[@#]([0-9]+)'

# Runs the program on the given socket until its window has been drawn and its size
# has settled, with the client's protocol log in the given file.
# Usage: run_program <socket> <log> [VARIABLE=value...]
run_program() {
  local socket=$1 log=$2
  shift 2
  env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland \
    WAYLAND_DEBUG=1 "$@" "$program" > "$log" 2>&1 < /dev/null &
  program_pid=$!
  drawn() {
    grep -qE "xdg_surface$id\.set_window_geometry\(" "$log" \
      && grep -qE "wl_surface$id\.attach\(wl_buffer" "$log"
  }
  await drawn || { fail "no window was drawn"; tail -n 20 "$log"; return 1; }
  # Settled: two seconds without a new size asked for, declared or acknowledged.
  local last="" now quiet=0
  for _ in $(seq 300); do
    now=$(grep -cE "(configure|set_window_geometry|set_min_size|set_max_size)\(" "$log")
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0 last=$now; fi
    [ "$quiet" -ge 20 ] && break
    sleep 0.1
  done
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null
  program_pid=""
}

# One case: the program on a running mutter with one desktop's decoration.
# Usage: check_case <name> <socket> <mutter log> [VARIABLE=value...]
check_case() {
  local name=$1 socket=$2 mutter_log=$3
  shift 3
  local log="$scratch/$name.log"
  run_program "$socket" "$log" "$@" || return

  local mode scale output_w output_h
  mode=$(grep -oE "wl_output$id\.mode\([0-9]+, [0-9]+, [0-9]+" "$log" | tail -n 1)
  scale=$(grep -oE "wl_output$id\.scale\([0-9]+" "$log" | tail -n 1 | grep -oE '[0-9]+$')
  read -r output_w output_h <<< "$(sed -E 's/.*\([0-9]+, ([0-9]+), ([0-9]+)$/\1 \2/' <<< "$mode")"
  output_w=$((output_w / ${scale:-1})) output_h=$((output_h / ${scale:-1}))

  # The main window's xdg_surface: the one that became a toplevel.
  local toplevel surface
  toplevel=$(grep -oE "xdg_surface$id\.get_toplevel\(new id xdg_toplevel$id\)" "$log" | head -n 1)
  surface=$(sed -E "s/^xdg_surface$id.*/\1/" <<< "$toplevel")
  if [ -z "$surface" ]; then
    fail "$name: no toplevel window in the protocol log"
    return
  fi
  local geometry x y w h
  geometry=$(grep -oE "xdg_surface[@#]$surface\.set_window_geometry\([-0-9, ]+\)" "$log" | tail -n 1)
  read -r x y w h <<< "$(grep -oE -- '-?[0-9]+' <<< "${geometry#*(}" | tr '\n' ' ')"
  local min
  min=$(grep -oE "set_min_size\([0-9, ]+\)" "$log" | tail -n 1)
  echo "$name: output ${output_w}x${output_h}; window geometry ${w}x${h} at ($x, $y) of its surface; last $min"
  if [ "${output_w}x${output_h}" != "${name%%-*}" ]; then
    fail "$name: the program saw a ${output_w}x${output_h} output"
    return
  fi

  if [ "$w" -gt "$output_w" ] || [ "$h" -gt "$output_h" ]; then
    fail "$name: the window, decoration included, is ${w}x${h}, larger than the ${output_w}x${output_h} output"
  fi
  if "$adwaita" && [[ " $* " == *" XDG_CURRENT_DESKTOP=GNOME "* ]] && [ "$x" -le 0 ]; then
    fail "$name: adwaita, which draws a shadow around the window, did not decorate it"
  fi

  # Where mutter put it: the rectangle its last constraint gave the window (its
  # constraints run whenever the window's size changes), which must be the window
  # geometry the program declared, within the output. mutter 43 writes it
  # "x,y +width,height", mutter 48 "x,y widthxheight".
  local rectangle='(-?[0-9]+),(-?[0-9]+) \+?([0-9]+)[,x]([0-9]+)'
  local placed px py pw ph
  placed=$(grep -oE "info->current is $rectangle after constrain_[a-z_]+" "$mutter_log" | tail -n 1)
  if [ -z "$placed" ]; then
    fail "$name: mutter's geometry log shows no placement of the window"
    return
  fi
  read -r px py pw ph <<< "$(sed -E "s/info->current is $rectangle .*/\1 \2 \3 \4/" <<< "$placed")"
  echo "$name: mutter placed it at ($px, $py), ${pw}x${ph}"
  if [ "$pw" != "$w" ] || [ "$ph" != "$h" ]; then
    fail "$name: mutter fitted the window to ${pw}x${ph}, the program kept it at ${w}x${h}"
  fi
  if [ "$px" -lt 0 ] || [ "$py" -lt 0 ] || [ $((px + pw)) -gt "$output_w" ] \
     || [ $((py + ph)) -gt "$output_h" ]; then
    fail "$name: the window's bottom, and the status bar, lie off the ${output_w}x${output_h} output"
  fi
}

for size in 1366x768 1280x720; do
  socket="wayland-orvanne-$size"
  for desktop in gnome other; do
    # One compositor a case: mutter's log then tells of this window alone.
    mutter_log="$scratch/mutter-$size-$desktop.log"
    start_mutter "$size" "$socket" "$mutter_log" || { fail "$size: no compositor"; stop; continue; }
    if [ "$desktop" = gnome ]; then
      check_case "$size-gnome" "$socket" "$mutter_log" XDG_CURRENT_DESKTOP=GNOME
    else
      check_case "$size-other" "$socket" "$mutter_log"
    fi
    stop
  done
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: mutter_fit_test"
