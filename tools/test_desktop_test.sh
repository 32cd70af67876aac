#!/usr/bin/env bash
# Checks tools/test_desktop.sh, the launcher of the desktop tests, with its real
# layers: each one is there and ready when the command starts, the command's home
# and run-time folders are private, its exit status is passed on, a layer that
# never comes up is named within the deadline, a missing tool skips or fails as
# ORVANNE_REQUIRE_ALL says, and after every way out (the command's end, a failed
# layer, a TERM) nothing the launcher started is left and its scratch folder is
# gone.
set -u
launcher="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/test_desktop.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

# The command run inside: notes its process group and scratch folder, then runs
# the checks given, each "what|shell condition", and leaves a sleeper behind.
inside() {
  cat <<'INSIDE'
notes="$1"; shift
read -r line < /proc/$$/stat
fields=(${line##*) })
echo "${fields[2]}" > "$notes/group"
dirname "$HOME" > "$notes/scratch"
for check in "$@"; do
  if bash -c "${check#*|}" >/dev/null 2>&1; then echo "ok   ${check%%|*}"; else echo "FAIL ${check%%|*}"; fi
done
sleep 600 &
exit 5
INSIDE
}

# Runs the launcher with its options, then the checks inside; expects the exit
# status 5, every check to pass, and nothing left afterwards.
run_desktop() {
  local name=$1
  shift
  local options=() checks=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  checks=("$@")
  local notes="$work/$name"
  mkdir -p "$notes"
  local output status
  output="$(ORVANNE_REQUIRE_ALL=1 bash "$launcher" "${options[@]}" -- \
    bash -c "$(inside)" inside "$notes" "${checks[@]}" 2>&1)"
  status=$?
  printf '%s\n' "$output" | sed "s/^/  $name: /"
  [ "$status" -eq 5 ] || fail "$name: exit status $status, not the command's 5"
  if grep -q '^FAIL' <<< "$output"; then fail "$name: a check inside failed"; fi
  [ "$(grep -c '^ok' <<< "$output")" -eq "${#checks[@]}" ] || fail "$name: not every check ran"
  check_nothing_left "$name" "$notes"
}

# Nothing of the launcher's process group is running, and its scratch is gone.
check_nothing_left() {
  local name=$1 notes=$2 group proc line fields
  group="$(cat "$notes/group" 2>/dev/null)" || { fail "$name: the command did not run"; return; }
  for proc in /proc/[0-9]*; do
    read -r line 2>/dev/null < "$proc/stat" || continue
    fields=(${line##*) })
    [ "${fields[2]}" = "$group" ] && fail "$name: process ${proc#/proc/} ($(tr '\0' ' ' < "$proc/cmdline")) outlived the launcher"
  done
  [ ! -e "$(cat "$notes/scratch")" ] || fail "$name: the scratch folder $(cat "$notes/scratch") is left"
  pass "$name: nothing left"
}

run_desktop "X11, window manager, accessibility bus" --x11=1400x1000 --wm --atspi --needs xdotool -- \
  'display of 1400 x 1000|[ "$(xdotool getdisplaygeometry)" = "1400 1000" ]' \
  'openbox in charge|xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | grep -o "0x[0-9a-f]*")" _NET_WM_NAME | grep -q "\"Openbox\""' \
  'private session bus|[[ "$DBUS_SESSION_BUS_ADDRESS" == unix:path=$(dirname "$HOME")/* ]] && dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId' \
  'accessibility bus|a=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) && dbus-send --bus="$(echo $a)" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId' \
  'Qt told of the accessibility bus|[ "$QT_LINUX_ACCESSIBILITY_ALWAYS_ON" = 1 ]' \
  'no Wayland|[ -z "${WAYLAND_DISPLAY:-}" ]' \
  'private folders|for d in "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$ORVANNE_DESKTOP_SCRATCH"; do [[ -d "$d" && "$d" == $(dirname "$HOME")/* ]] || exit 1; done' \
  'run-time folder 700|[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ]'

run_desktop "weston" --weston --platform wayland -- \
  'Wayland socket|[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]' \
  'protocol log|[ -s "$ORVANNE_DESKTOP_WESTON_LOG" ]' \
  'no X display|[ -z "${DISPLAY:-}" ]' \
  'no session bus|! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId' \
  'platform given|[ "$QT_QPA_PLATFORM" = wayland ]'

run_desktop "mutter" --mutter=1280x800 -- \
  'Wayland socket|[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]' \
  'virtual monitor of 1280 x 800|dbus-send --session --print-reply --dest=org.gnome.Mutter.DisplayConfig /org/gnome/Mutter/DisplayConfig org.gnome.Mutter.DisplayConfig.GetCurrentState | grep -A1 "string \"1280x800" | grep -q "int32 1280"' \
  'no platform given|[ -z "${QT_QPA_PLATFORM:-}" ]'

# A window manager that never takes charge: named within the deadline.
fake="$work/fake"
mkdir -p "$fake" "$work/never"
printf '#!/bin/sh\nexec sleep 600\n' > "$fake/openbox"
chmod +x "$fake/openbox"
started=$SECONDS
output="$(PATH="$fake:$PATH" ORVANNE_DESKTOP_DEADLINE=3 ORVANNE_REQUIRE_ALL=1 bash "$launcher" --x11 --wm -- \
  bash -c "$(inside)" inside "$work/never" 2>&1)"
status=$?
printf '%s\n' "$output" | sed 's/^/  never in charge: /'
[ "$status" -eq 1 ] || fail "never in charge: exit status $status"
grep -q 'openbox on :[0-9]*: not ready within 3 s' <<< "$output" || fail "never in charge: openbox not named"
[ ! -e "$work/never/group" ] || fail "never in charge: the command ran"
[ $((SECONDS - started)) -lt 15 ] || fail "never in charge: took $((SECONDS - started)) s"
pgrep -f "$fake/openbox" >/dev/null && fail "never in charge: the window manager is left"
pass "never in charge"

# A TERM to the launcher while the command runs: everything stops at once.
mkdir -p "$work/term"
ORVANNE_REQUIRE_ALL=1 bash "$launcher" --x11 --dbus -- bash -c "$(inside | sed 's/^exit 5$/wait/')" \
  inside "$work/term" >/dev/null 2>&1 &
launcher_pid=$!
for _ in $(seq 300); do [ -s "$work/term/group" ] && break; sleep 0.1; done
kill -TERM "$launcher_pid"
wait "$launcher_pid"
status=$?
[ "$status" -eq 143 ] || fail "TERM: exit status $status"
check_nothing_left "TERM" "$work/term"

# A missing tool: skipped (77) and named, or a failure where all is required.
output="$(env -u ORVANNE_REQUIRE_ALL bash "$launcher" --needs no-such-tool -- true 2>&1)"
status=$?
[ "$status" -eq 77 ] && grep -q 'skipped, missing: no-such-tool' <<< "$output" \
  || fail "missing tool: status $status, $output"
output="$(ORVANNE_REQUIRE_ALL=1 bash "$launcher" --needs no-such-tool -- true 2>&1)"
status=$?
[ "$status" -eq 1 ] && grep -q 'missing.*no-such-tool' <<< "$output" \
  || fail "missing tool required: status $status, $output"
pass "missing tool"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: test_desktop"
