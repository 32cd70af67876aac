#!/usr/bin/env bash
# Builds the Debian package from a build folder whose targets are all built,
# checks it with lintian, unpacks it into a scratch root and checks that it holds
# what a user and a desktop need: the declared dependencies, the desktop entry,
# the AppStream metainfo and the icon under one id, the copyright, the Debian
# changelog and the manual page; then starts the installed launcher, which loads
# the installed window module (its icon and class checked, closed at once on a
# virtual X display), and checks the notice when Qt cannot be loaded.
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
# The dependencies are this release's: each names a package installed here, at a
# version that satisfies it (Debian 13 renamed Qt's core library libqt6core6t64,
# and each release has its own minimum versions).
while read -r dependency; do
  name="${dependency%% *}"
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) \
    || fail "Depends names $name, which this release does not have installed: $depends"
  if [[ "$dependency" =~ \((\<\<|\<=|=|\>=|\>\>)\ ([^\)]+)\) ]]; then
    operator=$(case "${BASH_REMATCH[1]}" in
      '<<') echo lt ;; '<=') echo le ;; '=') echo eq ;; '>=') echo ge ;; '>>') echo gt ;;
    esac)
    dpkg --compare-versions "$installed" "$operator" "${BASH_REMATCH[2]}" \
      || fail "Depends asks $dependency, this release has $name $installed"
  fi
done < <(printf '%s\n' "$depends" | tr ',' '\n' | sed -E 's/^ +//; s/ +$//; s/:any//')
[ "$(dpkg-deb -f "$deb" Recommends)" = "fonts-noto-color-emoji, fonts-liberation2, qt6-wayland" ] \
  || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
version=$(dpkg-deb -f "$deb" Version)

# No maintainer scripts: nothing in the package needs ldconfig or anything else.
scripts=$(dpkg-deb -I "$deb" | grep -oE '\b(pre|post)(inst|rm)\b' || true)
[ -z "$scripts" ] || fail "maintainer scripts: $scripts"

# lintian: no error and no warning, every other tag explained.
bash "$ORVANNE_ROOT/tools/lintian_check.sh" "$deb" || fail "lintian"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
launcher="$root/usr/bin/orvanne_tools"
[ -x "$launcher" ] || fail "no launcher in the package"

# One id for the desktop entry, the metainfo, the icon and the window.
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
[ "$(printf '%s\n' "$desktop" | wc -l)" -eq 1 ] || fail "desktop entries: $desktop"
app_id=$(basename "$desktop" .desktop)
[[ "$app_id" =~ ^[a-z]+(\.[A-Za-z0-9]+){2,}$ ]] || fail "desktop entry's name is not a reverse-DNS id: $app_id"
grep -qx 'Exec=orvanne_tools' "$desktop" || fail "desktop entry: Exec"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "desktop entry: Categories"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry: Icon"
echo "package_test: desktop-file-validate $(basename "$desktop")"
desktop-file-validate "$desktop" || fail "desktop-file-validate"

metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo $app_id.metainfo.xml"
grep -qF "<id>$app_id</id>" "$metainfo" || fail "metainfo: component id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
  || fail "metainfo: launchable"
grep -qF "<release version=\"${version%-*}\"" "$metainfo" || fail "metainfo: no release ${version%-*}"
echo "package_test: appstreamcli validate --no-net $(basename "$metainfo")"
validation=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { printf '%s\n' "$validation"; fail "appstreamcli"; }
printf '%s\n' "$validation"
if printf '%s\n' "$validation" | grep -qE '^[EW]: '; then fail "appstreamcli warns"; fi

icons="$root/usr/share/icons/hicolor"
[ -f "$icons/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/$app_id.png"
  [[ "$(file -b "$png")" == "PNG image data, $size x $size, "* ]] || fail "icon $size px: $(file -b "$png")"
done

# The documents Debian asks for.
doc="$root/usr/share/doc/orvanne-tools"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
  || fail "copyright is not machine-readable"
cmp -s <(sed -n '/^ Permission/,$p' "$doc/copyright" | sed -e 's/^ //' -e 's/^\.$//') \
       <(sed -n '/^Permission/,$p' "$ORVANNE_ROOT/LICENSE") || fail "copyright: not the LICENSE's terms"
[ "$(zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -oE '\([^)]+\)')" = "($version)" ] \
  || fail "changelog.Debian.gz: first entry is not $version"
man="$root/usr/share/man/man1/orvanne_tools.1.gz"
zcat "$man" | grep -q '^orvanne_tools \\- ' || fail "manual page"

# The installed launcher loads the installed module: the window, titled with the
# desktop entry's name and the package's version, shows its icon and class, and
# the program ends with 0 once closed; each on a virtual X display of its own.
[ -x "$build/bin/x11_close_window" ] || fail "build x11_close_window first"
export ORVANNE_WINDOW_TITLE
ORVANNE_WINDOW_TITLE="$(sed -n 's/^Name=//p' "$desktop") v${version%-*}"
checks="$ORVANNE_ROOT/orvanne_tools/window/tests/window_checks.sh"
bash "$ORVANNE_ROOT/tools/test_desktop.sh" --x11=1400x1000 -- \
  bash "$checks" closes "$launcher" "$build/bin/x11_close_window" \
  || fail "the installed program did not start and close cleanly"
bash "$ORVANNE_ROOT/tools/test_desktop.sh" --x11=1400x1000 --needs xdotool -- \
  bash "$checks" identity "$launcher" "$build/bin/x11_close_window" "$desktop" \
  || fail "the installed program's window: icon or class"

# Without a loadable Qt, the installed launcher prints its three notice lines.
mkdir "$root/no_qt"
echo "not a library" > "$root/no_qt/libQt6Widgets.so.6"
notice=$(LD_LIBRARY_PATH="$root/no_qt" "$launcher") || fail "notice: exit status $?"
[ "$(printf '%s\n' "$notice" | wc -l)" -eq 3 ] || fail "notice: $notice"
[[ "$notice" == "❌ "* ]] || fail "notice: $notice"

echo "package_test: $(basename "$deb") passes lintian, installs and runs"
