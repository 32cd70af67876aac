#!/usr/bin/env bash
# Runs a command on a desktop of its own, made of the layers it asks for, and
# passes on the command's exit status:
#
#   tools/test_desktop.sh [layers...] [--platform NAME] [--needs TOOL,...] [--] command [arguments...]
#
#   --x11[=WxH]      an X display: Xvfb on a free display number (-displayfd),
#                    one screen of WxH at 24 bits (default 1920x1080); sets DISPLAY
#   --wm             the openbox window manager on that display
#   --dbus           a private D-Bus session bus; without it the command gets an
#                    address where no bus answers, and none is started for it
#   --atspi          the accessibility bus of at-spi2-core (implies --dbus)
#   --weston         a headless weston; sets WAYLAND_DISPLAY
#   --mutter[=WxH]   a headless mutter with one virtual monitor (implies --dbus);
#                    sets WAYLAND_DISPLAY
#   --platform NAME  QT_QPA_PLATFORM for the command (unset by default, so that
#                    Qt picks its platform from the display as on a desktop)
#   --needs TOOLS    commands the command itself runs (xdotool...), checked first
#
# Each layer is waited for by its own readiness check, polled, within
# ORVANNE_DESKTOP_DEADLINE seconds (default 30); a layer that never comes up ends
# the run with a message naming it, and its log.
#
# The command runs with HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME,
# XDG_STATE_HOME and XDG_RUNTIME_DIR in a scratch folder, so nothing of this
# machine's desktop or user reaches it or is changed. ORVANNE_DESKTOP_SCRATCH
# names a folder it may write to; with --weston, ORVANNE_DESKTOP_WESTON_LOG names
# the compositor's log, protocol included; with --mutter, ORVANNE_DESKTOP_MUTTER_LOG
# names mutter's, with where it places each window (GNOME's settings are its
# defaults, but that a window nearly as large as the screen is not maximized).
#
# The launcher leads a process group of its own, and everything it starts is in
# it: on every exit (the command's end, a signal, a layer that fails) it stops the
# whole group, waits until none of it is left, and deletes the scratch folder.
# Each layer also ends should the launcher itself be killed.
#
# Exit status: the command's; 77 (skipped) when a tool is missing, naming it;
# with ORVANNE_REQUIRE_ALL=1 (tools/test.sh, which installs every tool) a
# missing tool is a failure instead (1).
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
me="$here/$(basename "${BASH_SOURCE[0]}")"

say() { echo "test_desktop: $*" >&2; }

# The fields of a process's stat file after its command's name: state, parent,
# process group, session...; read without a subprocess, as the end of the run
# reads every process's.
stat_of() {
  local line
  read -r line 2>/dev/null < "/proc/$1/stat" || return 1
  read -r -a fields <<< "${line##*) }"
}

# A session and process group of its own, so that the end of the run can stop
# everything in it; a TERM should its parent die first.
stat_of $$
if [ "${fields[3]}" != "$$" ]; then
  exec setsid -w setpriv --pdeathsig TERM bash "$me" "$@"
fi

x11="" wm=false dbus=false atspi=false weston=false mutter="" platform="" needs=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --x11) x11=1920x1080 ;;
    --x11=*) x11="${1#--x11=}" ;;
    --wm) wm=true ;;
    --dbus) dbus=true ;;
    --atspi) atspi=true dbus=true ;;
    --weston) weston=true ;;
    --mutter) mutter=1920x1080 dbus=true ;;
    --mutter=*) mutter="${1#--mutter=}" dbus=true ;;
    --platform) platform="$2"; shift ;;
    --platform=*) platform="${1#--platform=}" ;;
    --needs) IFS=, read -r -a more <<< "$2"; needs+=("${more[@]}"); shift ;;
    --needs=*) IFS=, read -r -a more <<< "${1#--needs=}"; needs+=("${more[@]}") ;;
    --) shift; break ;;
    -*) say "unknown option $1"; exit 2 ;;
    *) break ;;
  esac
  shift
done
[ "$#" -gt 0 ] || { say "no command to run"; exit 2; }
for size in $x11 $mutter; do
  [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { say "a size is WIDTHxHEIGHT: $size"; exit 2; }
done
if "$wm" && [ -z "$x11" ]; then say "--wm needs --x11"; exit 2; fi
if "$weston" && [ -n "$mutter" ]; then say "--weston or --mutter, not both"; exit 2; fi
deadline="${ORVANNE_DESKTOP_DEADLINE:-30}"

# What the layers take, each tool with the Debian package that brings it.
package_of() {
  case "$1" in
    Xvfb) echo xvfb ;;
    xprop) echo x11-utils ;;
    xdotool) echo xdotool ;;
    openbox) echo openbox ;;
    dbus-daemon) echo dbus-daemon ;;
    dbus-send) echo dbus-bin ;;
    at-spi-bus-launcher) echo at-spi2-core ;;
    weston) echo weston ;;
    mutter) echo mutter ;;
    setpriv) echo util-linux ;;
  esac
}
atspi_launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && atspi_launcher="$candidate" && break
done
tools=(setpriv)
[ -n "$x11" ] && tools+=(Xvfb xprop)
"$wm" && tools+=(openbox)
"$dbus" && tools+=(dbus-daemon dbus-send)
"$atspi" && tools+=(at-spi-bus-launcher)
"$weston" && tools+=(weston)
[ -n "$mutter" ] && tools+=(mutter)
tools+=("${needs[@]}")
missing=()
for tool in "${tools[@]}"; do
  if [ "$tool" = at-spi-bus-launcher ]; then
    [ -n "$atspi_launcher" ] && continue
  elif command -v "$tool" >/dev/null 2>&1; then
    continue
  fi
  package="$(package_of "$tool")"
  missing+=("$tool${package:+ (package $package)}")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "${ORVANNE_REQUIRE_ALL:-0}" = 1 ]; then
    say "missing, although every tool should be installed here: ${missing[*]}"
    exit 1
  fi
  say "skipped, missing: ${missing[*]}"
  exit 77
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/test_desktop.XXXXXX")"

# Sets left to the processes of the group other than the launcher.
list_group() {
  local proc pid
  left=()
  for proc in /proc/[0-9]*; do
    pid="${proc#/proc/}"
    [ "$pid" != "$$" ] && stat_of "$pid" && [ "${fields[2]}" = "$$" ] && left+=("$pid")
  done
}
stop() {
  local status=$?
  trap - EXIT
  trap '' TERM INT HUP
  kill -TERM -- "-$$" 2>/dev/null
  # Up to 5 s for the group to end, then it is killed.
  for _ in $(seq 50); do
    list_group
    [ "${#left[@]}" -eq 0 ] && break
    sleep 0.1
  done
  if [ "${#left[@]}" -gt 0 ]; then
    say "still running after 5 s, killed: ${left[*]}"
    kill -KILL "${left[@]}" 2>/dev/null
    for _ in $(seq 50); do
      list_group
      [ "${#left[@]}" -eq 0 ] && break
      sleep 0.1
    done
  fi
  wait 2>/dev/null
  rm -rf "$scratch"
  exit "$status"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Starts one layer in the background, in the group, with its output in a log of
# its own; it ends when the launcher dies: start <log name> <command...>.
start() {
  local log="$scratch/$1.log"
  shift
  setpriv --pdeathsig TERM "$@" >"$log" 2>&1 </dev/null &
  started_pid=$!
}

# Polls a check every tenth of a second until it passes, or fails the run with
# what did not come up and the log of the layer:
# ready <what> <log name> <pid> <check...>.
ready() {
  local what="$1" log="$scratch/$2.log" pid="$3" since=$SECONDS
  shift 3
  while ! "$@" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      say "$what: the process ended before it was ready"
      show_logs
      exit 1
    fi
    if [ $((SECONDS - since)) -ge "$deadline" ]; then
      say "$what: not ready within $deadline s"
      show_logs
      exit 1
    fi
    sleep 0.1
  done
}

# The logs of the layers started so far.
show_logs() {
  local log
  for log in "$scratch"/*.log; do
    [ -e "$log" ] || continue
    say "log of $(basename "$log" .log):"
    sed 's/^/    /' "$log" >&2
  done
}

bus_has_name() {
  dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$2" | grep -q 'boolean true'
}

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime" ORVANNE_DESKTOP_SCRATCH="$scratch/work"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" \
  "$ORVANNE_DESKTOP_SCRATCH"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM XDG_SESSION_TYPE \
  ORVANNE_DESKTOP_WESTON_LOG ORVANNE_DESKTOP_MUTTER_LOG
# No bus answers there: nothing looks for or starts the machine's session bus.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
[ -n "$platform" ] && export QT_QPA_PLATFORM="$platform"

if [ -n "$x11" ]; then
  # Xvfb writes the display number it picked once it accepts clients. It never
  # resets: a reset, when the last client leaves (a readiness check), would
  # refuse the next client for a moment.
  start xvfb Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${x11}x24" 3>"$scratch/display"
  ready "Xvfb (${x11})" xvfb "$started_pid" test -s "$scratch/display"
  export DISPLAY=":$(head -n 1 "$scratch/display")"
  # Clients reach it.
  ready "Xvfb on $DISPLAY" xvfb "$started_pid" xprop -root _NET_SUPPORTING_WM_CHECK
fi

if "$dbus"; then
  start dbus dbus-daemon --session --nofork --address="unix:path=$scratch/bus" \
    --print-address=3 3>"$scratch/bus_address"
  ready "D-Bus session bus" dbus "$started_pid" test -s "$scratch/bus_address"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/bus"
fi

if "$atspi"; then
  # Qt and the clients find the accessibility bus through the session bus.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
  start atspi "$atspi_launcher" --launch-immediately
  atspi_pid="$started_pid"
  atspi_bus_answers() {
    local address
    address="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress)" || return 1
    address="${address//[[:space:]]/}"
    [ -n "$address" ] && bus_has_name "$address" org.freedesktop.DBus
  }
  ready "accessibility bus (at-spi2-core)" atspi "$atspi_pid" atspi_bus_answers
fi

if "$wm"; then
  start openbox openbox --sm-disable
  # In charge once its check window on the root window names it.
  openbox_in_charge() {
    local check
    check="$(xprop -root _NET_SUPPORTING_WM_CHECK)" || return 1
    [[ "$check" =~ window\ id\ #\ (0x[0-9a-f]+) ]] || return 1
    xprop -id "${BASH_REMATCH[1]}" _NET_WM_NAME | grep -q '"Openbox"'
  }
  ready "openbox on $DISPLAY" openbox "$started_pid" openbox_in_charge
fi

if "$weston"; then
  export ORVANNE_DESKTOP_WESTON_LOG="$scratch/weston-protocol.log"
  start weston weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 \
    --no-config --log="$ORVANNE_DESKTOP_WESTON_LOG" --debug --logger-scopes=log,proto
  ready "weston (headless)" weston "$started_pid" test -S "$XDG_RUNTIME_DIR/wayland-test"
  export WAYLAND_DISPLAY=wayland-test
fi

if [ -n "$mutter" ]; then
  # GNOME's settings from a file of the run's own, at their defaults but one:
  # GNOME maximizes a window that opens nearly as large as the screen, which would
  # hide the window's own size.
  export GSETTINGS_BACKEND=keyfile
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
  printf '[org/gnome/mutter]\nauto-maximize=false\n' > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  # Its log, with where it puts each window.
  export ORVANNE_DESKTOP_MUTTER_LOG="$scratch/mutter.log"
  start mutter env MUTTER_VERBOSE=1 MUTTER_DEBUG=geometry \
    mutter --headless --wayland --no-x11 --virtual-monitor "$mutter" \
    --wayland-display=wayland-test
  mutter_ready() {
    test -S "$XDG_RUNTIME_DIR/wayland-test" \
      && bus_has_name "$DBUS_SESSION_BUS_ADDRESS" org.gnome.Mutter.DisplayConfig
  }
  ready "mutter (headless, ${mutter})" mutter "$started_pid" mutter_ready
  export WAYLAND_DISPLAY=wayland-test
fi

# In the background, waited for: a signal then stops everything at once.
setpriv --pdeathsig TERM "$@" &
wait "$!"
