#!/usr/bin/env bash
# Finds a window of an X display by its title, and acts on it, without racing the
# program that shows it:
#
#   x11_window.sh wait [--exact] <title> <seconds>
#       prints the id of the first viewable window whose title matches <title>
#       (an extended regular expression, as xdotool reads it; with --exact, the
#       whole title, character for character), as soon as there is one; fails,
#       saying so, when none is within <seconds>.
#   x11_window.sh act <xdotool command> [arguments...]
#       runs xdotool on a window (windowmove, windowsize, windowfocus,
#       windowactivate...) and runs it again, for up to 20 s, while it ends on
#       an X error; then fails with xdotool's last message.
#
# A program names its window before it maps it: found by its title alone, the
# window may not be viewable yet, and without a window manager nothing waits
# for the map. Focusing it then is an X error (BadMatch) that ends xdotool, as
# is any request on a window that has gone meanwhile (BadWindow): hence the
# wait for a viewable window, then acts that try again on an X error.
set -u

say() { echo "x11_window: $*" >&2; }

wait_for_viewable() {
  local title="$1" seconds="$2" window
  local end=$((SECONDS + seconds))
  while :; do
    # The search itself ends on BadWindow when a window goes while it walks the
    # tree: it is asked again.
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)"
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      say "no viewable window titled \"$title\" within $seconds s"
      return 1
    fi
    sleep 0.1
  done
}

act() {
  local end=$((SECONDS + 20)) errors told=false
  errors="$(mktemp)"
  while :; do
    if xdotool "$@" 2>"$errors"; then
      rm -f "$errors"
      return 0
    fi
    if ! grep -q '^X Error' "$errors" || [ "$SECONDS" -ge "$end" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if ! "$told"; then
      say "xdotool $1: $(grep -m 1 '^X Error' "$errors"); again for up to 20 s"
      told=true
    fi
    sleep 0.1
  done
}

case "${1:-}" in
  wait)
    shift
    if [ "${1:-}" = --exact ]; then
      shift
      # Every character that a regular expression reads otherwise, escaped.
      [ "$#" -eq 2 ] && set -- "^$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<< "$1")\$" "$2"
    fi
    [ "$#" -eq 2 ] || { say "usage: x11_window.sh wait [--exact] <title> <seconds>"; exit 2; }
    wait_for_viewable "$1" "$2"
    ;;
  act)
    [ "$#" -ge 2 ] || { say "usage: x11_window.sh act <xdotool command> [arguments...]"; exit 2; }
    shift
    act "$@"
    ;;
  *)
    say "usage: x11_window.sh wait [--exact] <title> <seconds> | act <xdotool command> [arguments...]"
    exit 2
    ;;
esac
