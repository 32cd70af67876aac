#!/bin/bash
# What Windows screen readers (Narrator, NVDA, JAWS) get from the installed
# program, through UI Automation, under Wine:
#   bash tools/windows/uia_test.sh <installer.exe>
#
# Wine has a UI Automation client from version 9 on. Where this machine's Wine
# is older (Debian 12's is 8), the test runs in a fresh minimal Debian 13 root
# (tools/test_on_debian.sh, as root or through sudo), which sees the installer's
# folder read-only; where it cannot, the run fails: it is never skipped.
#
# There, on an X display of its own with a window manager:
#  1. uia_reader.exe, the client of orvanne_tools/window/tests/uia_reader.cpp, is
#     cross-built with MinGW-w64 (the headers of Debian 12's lack the client's
#     interfaces, Debian 13's have them);
#  2. the installer installs the program silently in a scratch Wine prefix;
#  3. orvanne_tools/window/tests/uia_test.py starts it, presses real keys and
#     reads it with the client, as a screen reader does.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ORVANNE_ROOT="$(cd "$here/../.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

say() { echo "UI Automation : $*"; }
fail() { echo "❌ UI Automation : $*" >&2; exit 1; }

# The Wine prefix is set up, the program installed, then the test runs.
if [ -n "${ORVANNE_DESKTOP_SCRATCH:-}" ]; then
  installer="$1" reader="$2"
  export WINEPREFIX="$ORVANNE_DESKTOP_SCRATCH/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wine "$installer" /S
  wineserver -w
  local_appdata="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")"
  program="$local_appdata/Programs/Orvanne Tools/orvanne_tools.exe"
  [ -f "$program" ] || fail "l'installateur n'a pas installé $program"
  say "programme installé : $program"
  python3 "$ORVANNE_ROOT/orvanne_tools/window/tests/uia_test.py" "$reader" "$program" \
    "$ORVANNE_DESKTOP_SCRATCH/uia.log"
  exit
fi

[ $# -eq 1 ] || { echo "usage: $0 <installer.exe>" >&2; exit 2; }
installer="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[ -f "$installer" ] || fail "pas d'installateur $installer"

wine_major=0
if command -v wine >/dev/null 2>&1; then
  wine_major="$(wine --version | sed -n 's/^wine-\([0-9]*\).*/\1/p')"
fi
# Debian 13's Wine is 10, installed below if missing; elsewhere, a Debian 13 root.
release="$(. /etc/os-release && echo "${VERSION_ID:-}")"
if [ "${wine_major:-0}" -lt 9 ] && [ "${release%%.*}" != 13 ]; then
  say "Wine ${wine_major/#0/(absent)} n'a pas de client UI Automation : test dans une racine Debian 13"
  orvanne_require_root "bash tools/windows.sh"
  orvanne_as_root_env "ORVANNE_UIA_DUMP ORVANNE_UIA_PATIENCE ORVANNE_WINDOWS_CACHE" \
    env ORVANNE_DEBIAN_BIND="$(dirname "$installer")" ORVANNE_DEBIAN_ENV="ORVANNE_UIA_DUMP ORVANNE_UIA_PATIENCE" \
    bash "$ORVANNE_ROOT/tools/test_on_debian.sh" trixie bash tools/windows/uia_test.sh "$installer"
  exit
fi

packages=(wine wine64 g++-mingw-w64-x86-64-posix xvfb x11-utils openbox xdotool python3)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  orvanne_require_root "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  say "installation de ${missing[*]}"
  orvanne_apt_get update -q
  orvanne_apt_get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-uia.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
reader="$scratch/uia_reader.exe"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static \
  "$ORVANNE_ROOT/orvanne_tools/window/tests/uia_reader.cpp" -o "$reader" -lole32 -loleaut32 -luuid
say "client construit ($(wine --version))"
ORVANNE_REQUIRE_ALL=1 bash "$ORVANNE_ROOT/tools/test_desktop.sh" --x11=1400x1000 --wm \
  --needs xdotool,python3,wine -- bash "${BASH_SOURCE[0]}" "$installer" "$reader"
