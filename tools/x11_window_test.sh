#!/usr/bin/env bash
# Checks tools/x11_window.sh against the race it exists for, forced: windows
# named long before they are mapped (x11_late_window), on an X display without a
# window manager, as tools/test_desktop.sh --x11 gives it.
#
#   x11_window_test.sh <x11_late_window>
#
# - the race itself: found by its title alone, the unmapped window cannot take
#   the focus (BadMatch ends xdotool);
# - wait gives no window before it is viewable, then gives that window, and
#   the focus can go to it;
# - act, started on a window not viewable yet, tries again after the X error
#   and succeeds once the window is mapped;
# - wait for a title nothing has fails, naming it.
set -u
helper="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x11_window.sh"
late_window="${1:?usage: x11_window_test.sh <x11_late_window>}"
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under tools/test_desktop.sh --x11" >&2; exit 2; }
work="$(mktemp -d)"
started=()
clean_up() {
  [ "${#started[@]}" -gt 0 ] && kill "${started[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

# Starts a late window titled $1; sets window (its id), to (where a line maps it)
# and from (where it says "mapped").
start_late_window() {
  local fifo="$work/$1"
  mkfifo "$fifo.in" "$fifo.out"
  "$late_window" "$1" <"$fifo.in" >"$fifo.out" &
  started+=("$!")
  exec {to}>"$fifo.in" {from}<"$fifo.out"
  read -r -t 30 -u "$from" window || { echo "x11_late_window did not start" >&2; exit 1; }
}

# Maps the window of the last start_late_window and waits until it is.
map_late_window() {
  local said=""
  echo map >&"$to"
  read -r -t 30 -u "$from" said
  [ "$said" = mapped ] || { echo "x11_late_window did not map its window" >&2; exit 1; }
}

# 1. The race: the window is named, not mapped.
start_late_window "Late window (v1.0)"
first="$window" first_to="$to" first_from="$from"
found="$(xdotool search --name '^Late window \(v1\.0\)$')"
if [ "$found" = "$first" ]; then
  pass "found by its title alone before it is mapped"
else
  fail "search by title alone gave [$found], not the unmapped window $first"
fi
if xdotool windowfocus "$first" 2>"$work/focus.err"; then
  fail "the unmapped window took the focus: the race cannot be shown here"
elif grep -q 'BadMatch' "$work/focus.err"; then
  pass "focusing it then ends xdotool on BadMatch"
else
  fail "focusing the unmapped window failed otherwise: $(cat "$work/focus.err")"
fi

# 2. wait: nothing while the window is not viewable, then the window, found by
# its whole title, brackets and dots meaning themselves. A wait that took the
# titled window would have answered within the second given; one that waits for
# the map cannot, whatever the machine's speed.
bash "$helper" wait --exact 'Late window (v1.0)' 60 >"$work/wait.out" 2>"$work/wait.err" &
waiter=$!
started+=("$waiter")
sleep 1
if kill -0 "$waiter" 2>/dev/null && [ ! -s "$work/wait.out" ]; then
  pass "wait gives nothing while the window is not mapped"
else
  fail "wait answered before the map: [$(cat "$work/wait.out")]"
fi
map_late_window
if wait "$waiter" && [ "$(cat "$work/wait.out")" = "$first" ]; then
  pass "wait gives the window once it is mapped"
else
  fail "wait after the map: [$(cat "$work/wait.out")] $(cat "$work/wait.err")"
fi
if xdotool windowfocus --sync "$first" && [ "$(xdotool getwindowfocus)" = "$first" ]; then
  pass "the window it gave takes the focus"
else
  fail "the window wait gave does not take the focus"
fi

# 3. act: its first try meets the unmapped window (BadMatch), it tries again,
# and the window is mapped only once it has said so.
start_late_window "Late window two"
second="$window"
mkfifo "$work/act.err"
bash "$helper" act windowfocus --sync "$second" 2>"$work/act.err" &
actor=$!
started+=("$actor")
exec {act_err}<"$work/act.err"
error=""
read -r -t 30 -u "$act_err" error
if [[ "$error" == *"X Error"*BadMatch*"again"* ]]; then
  pass "act meets the X error and says it tries again: $error"
else
  fail "act on the unmapped window said [$error]"
fi
map_late_window
if wait "$actor" && [ "$(xdotool getwindowfocus)" = "$second" ]; then
  pass "act focused the window once it was mapped"
else
  fail "act did not focus the window once mapped: $(cat <&"$act_err")"
fi
exec {first_to}>&- {first_from}<&- {to}>&- {from}<&- {act_err}<&-

# 4. wait gives up, naming what it waited for.
if bash "$helper" wait '^No such window$' 1 >"$work/none.out" 2>"$work/none.err"; then
  fail "wait for a title nothing has passed: [$(cat "$work/none.out")]"
elif grep -qF 'no viewable window titled "^No such window$" within 1 s' "$work/none.err" \
     && [ ! -s "$work/none.out" ]; then
  pass "wait for a title nothing has fails, naming it"
else
  fail "wait for a title nothing has: $(cat "$work/none.err")"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS: x11_window"
