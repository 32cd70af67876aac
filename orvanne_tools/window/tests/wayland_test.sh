#!/usr/bin/env bash
# The program and Wayland, on a headless weston of the test's own (a private
# runtime folder and socket), stopped with everything the test started:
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
# Usage: wayland_test.sh <program> <window module> <x11_close_window> <Qt plugin folder> <app id>
set -u
program=$1 module=$2 closer=$3 qt_plugins=$4 app_id=$5

for tool in weston xvfb-run; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed"
    exit 77
  fi
done
if ! compgen -G "$qt_plugins/platforms/libqwayland*.so" >/dev/null; then
  echo "Qt's Wayland plugin (qt6-wayland) is not installed"
  exit 77
fi

scratch=$(mktemp -d)
weston_pid="" program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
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

runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
socket=wayland-orvanne
log="$scratch/weston.log"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" \
  --idle-time=0 --no-config --log="$log" --debug --logger-scopes=log,proto &
weston_pid=$!
await test -S "$runtime/$socket" || { echo "weston did not start"; cat "$log"; exit 1; }

# The session as a Wayland desktop sets it; nothing of the caller's leaks in.
session=(env -u DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH
         XAUTHORITY="$scratch/Xauthority" XDG_RUNTIME_DIR="$runtime" XDG_SESSION_TYPE=wayland
         WAYLAND_DISPLAY="$socket")

# 1. Natively on Wayland.
"${session[@]}" "$program" > "$scratch/native.out" 2>&1 &
program_pid=$!
# Weston's protocol log: "client 0x... rq object@id.request(arguments)"; newer
# versions add the client's "(PID n)" before "rq", and may write "#" for "@".
app_id_line="rq xdg_toplevel[@#][0-9]+\.set_app_id\(\"${app_id//./\\.}\"\)"
app_id_sent() { grep -qE "$app_id_line" "$log"; }
if await app_id_sent; then
  line=$(grep -E "$app_id_line" "$log" | head -n 1)
  client=$(grep -oE 'client 0x[0-9a-f]+' <<< "$line" | cut -d' ' -f2)
  by_client="client $client( \(PID [0-9]+\))? rq "
  if [[ "$line" =~ \(PID\ ([0-9]+)\) ]] && [ "${BASH_REMATCH[1]}" != "$program_pid" ]; then
    fail "native: the app_id came from process ${BASH_REMATCH[1]}, not the program ($program_pid)"
  fi
  drawn() { grep -qE "${by_client}wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]" "$log"; }
  grep -qE "${by_client}xdg_toplevel[@#][0-9]+\.set_title\(\"Orvanne Tools v1\.0\.0\"\)" "$log" \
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
copy="$scratch/copy"
mkdir -p "$copy/bin" "$copy/plugins/platforms"
cp "$program" "$copy/bin/"
module_relpath=$(realpath --relative-to="$(dirname "$program")" "$module")
mkdir -p "$(dirname "$copy/bin/$module_relpath")"
ln -s "$(realpath "$module")" "$copy/bin/$module_relpath"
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
"${session[@]}" xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  "$1" &
  pid=$!
  if ! "$2" "Orvanne Tools v1.0.0" 30; then kill "$pid"; exit 3; fi
  wait "$pid"
' x11_fallback "$without_plugin" "$closer"
status=$?
[ "$status" -eq 0 ] || fail "X11 fallback: exit status $status"
echo "X11 fallback: exit status $status"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: wayland_test"
