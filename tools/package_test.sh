#!/usr/bin/env bash
# Builds the Debian package from a build folder whose targets are all built,
# unpacks it into a scratch root and checks that it holds what a user needs: the
# declared dependencies, the desktop entry, the installed launcher starting the
# installed window module (closed at once on a virtual X display), and the notice
# when Qt cannot be loaded.
#
#   tools/package_test.sh [build folder]      (default: build-test, as test.sh)
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$ORVANNE_ROOT/build-test}")"

fail() { echo "package_test: $*" >&2; exit 1; }

rm -f "$build"/orvanne-tools_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvanne-tools_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-translations-l10n; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$depends" != *"-dev"* ]] || fail "Depends names a development package: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = "fonts-noto-color-emoji, fonts-liberation2" ] || fail "Recommends"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
launcher=$(find "$root" -path '*/bin/orvanne_tools' -type f)
[ -x "$launcher" ] || fail "no launcher in the package"
desktop=$(find "$root" -path '*/share/applications/orvanne_tools.desktop')
[ -n "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=orvanne_tools' "$desktop" || fail "desktop entry: Exec"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "desktop entry: Categories"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi

# The installed launcher loads the installed module and ends with 0 once closed.
[ -x "$build/bin/x11_close_window" ] || fail "build x11_close_window first"
bash "$ORVANNE_ROOT/orvanne_tools/window/tests/close_under_x11.sh" "$launcher" "$build/bin/x11_close_window" \
  || fail "the installed program did not start and close cleanly"

# Without a loadable Qt, the installed launcher prints its three notice lines.
mkdir "$root/no_qt"
echo "not a library" > "$root/no_qt/libQt6Widgets.so.6"
notice=$(LD_LIBRARY_PATH="$root/no_qt" "$launcher") || fail "notice: exit status $?"
[ "$(printf '%s\n' "$notice" | wc -l)" -eq 3 ] || fail "notice: $notice"
[[ "$notice" == "❌ "* ]] || fail "notice: $notice"

echo "package_test: $(basename "$deb") installs and runs"
