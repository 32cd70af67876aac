#!/usr/bin/env bash
# Starts the program on a virtual X display without a window manager and checks
# what a desktop learns from its window: the icon Qt sets on it (_NET_WM_ICON, at
# each size of the hicolor theme) and the class that the desktop entry's
# StartupWMClass names. Then closes the window and expects exit status 0.
# Usage: identity_under_x11.sh <program> <x11_close_window> <desktop entry>
set -u
for tool in xvfb-run xprop xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed"
    exit 77
  fi
done
exec xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  program=$1 closer=$2 entry=$3
  fail() { echo "identity_under_x11: $*" >&2; exit 1; }
  "$program" &
  pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  window=$(timeout 30 xdotool search --sync --limit 1 --name "^Orvanne Tools v1\.0\.0\$") \
    || fail "no window"

  icons=$(xprop -len 16777216 -id "$window" -notype _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " ")
  echo "_NET_WM_ICON: $icons"
  expected="Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) Icon (256 x 256) "
  [ "$icons" = "$expected" ] || fail "_NET_WM_ICON holds $icons"

  class=$(xprop -id "$window" -notype WM_CLASS)
  echo "$class"
  startup_class=$(sed -n "s/^StartupWMClass=//p" "$entry")
  [ -n "$startup_class" ] || fail "the desktop entry has no StartupWMClass"
  [[ "$class" == "WM_CLASS = \"$startup_class\", "* ]] \
    || fail "StartupWMClass=$startup_class does not name the window: $class"

  "$closer" "Orvanne Tools v1.0.0" 30 || fail "the window did not close"
  wait "$pid"
  status=$?
  trap - EXIT
  echo "exit status: $status"
  exit "$status"
' identity_under_x11 "$@"
