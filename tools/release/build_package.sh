#!/usr/bin/env bash
# Builds one kind of a release's downloads from this checkout, reproducibly, and
# copies them into a folder, each with its bill of materials (tools/release/sbom.py,
# <download>.cdx.json):
#   bash tools/release/build_package.sh deb <out folder>
#       this release's .deb, of the version made for it
#       (orvanne-tools_<version>-1~deb12u1_amd64.deb on Debian 12)
#   bash tools/release/build_package.sh windows <out folder>
#       the Windows installer and zip, their one bill, and the corresponding
#       source of the Qt they ship (orvanne-tools-<version>-qt-source.tar: Debian's
#       source package, the project's patches, the options and the script that
#       built it, from tools/windows/build_qt.sh's record)
#
# The builds are the presets "package" (build-package/) and "windows-package"
# (build-windows-package/): the program alone, its source and build folders
# mapped out of the binaries (ORVANNE_REPRODUCIBLE). Every time the packages
# record is SOURCE_DATE_EPOCH: the environment's if set, else the time of the
# commit checked out, or of the commit a source archive was made from (its
# tools/release/archive.txt). The same commit then gives the same bytes,
# whatever folder it is checked out in. The bills name that commit, or
# ORVANNE_COMMIT when set (a copy of the checkout's files, as
# tools/release/reproducible_test.sh makes, has neither history nor archive).
#
# The Windows kind takes Qt for Windows from its cache (tools/windows/build_qt.sh
# builds it when missing) and needs what tools/windows.sh installs. Prints the
# paths of the files copied, one a line, and nothing else on its output. With a
# code-signing certificate and key given (tools/release/sign.sh), the program,
# its libraries, the uninstaller and the installer are signed.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

fail() { echo "build_package: $*" >&2; exit 1; }
[ $# -eq 2 ] || { echo "usage: $0 deb|windows <out folder>" >&2; exit 2; }
kind="$1"
mkdir -p "$2"
out="$(cd "$2" && pwd)"

commit="${ORVANNE_COMMIT:-}"
if [ -z "$commit" ] || [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  source_commit="$(orvanne_source_commit)" ||
    fail "no ORVANNE_COMMIT and SOURCE_DATE_EPOCH, and no git history or source archive to take them from"
  [ -n "$commit" ] || commit="${source_commit% *}"
  [ -n "${SOURCE_DATE_EPOCH:-}" ] || SOURCE_DATE_EPOCH="${source_commit#* }"
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH"
export SOURCE_DATE_EPOCH
# Files the build writes take no meaning from the umask of whoever builds.
umask 022

case "$kind" in
  deb)
    preset=package
    orvanne_configure "$preset" >&2
    orvanne_build "$preset" >&2
    build="$ORVANNE_ROOT/build-package"
    rm -rf "$build/_CPack_Packages" "$build"/orvanne-tools_*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    made=("$build"/orvanne-tools_*.deb)
    # Each release's package has its own version (packaging/CMakeLists.txt), which
    # its file's name, in Debian's form, carries.
    [ -f "${made[0]}" ] || fail "cpack made no package"
    case "$(basename "${made[0]}")" in
      orvanne-tools_*~deb[0-9]*u[0-9]*_amd64.deb) ;;
      *) fail "$(basename "${made[0]}") is not named for a Debian release: a release's packages are built on Debian 12 or 13" ;;
    esac
    ;;
  windows)
    preset=windows-package
    qt="$(bash "$ORVANNE_ROOT/tools/windows/build_qt.sh" | tail -n 1)"
    orvanne_configure "$preset" "-DORVANNE_WINDOWS_QT=$qt" >&2
    orvanne_build "$preset" >&2
    build="$ORVANNE_ROOT/build-windows-package"
    rm -rf "$build/_CPack_Packages" "$build"/orvanne-tools-*-windows-x64.{exe,zip}
    (cd "$build" && cpack -G "NSIS;ZIP" >/dev/null)
    made=("$build"/orvanne-tools-*-windows-x64.exe "$build"/orvanne-tools-*-windows-x64.zip)
    # The installer is signed last, once whole; what it holds was signed before
    # it was packed (cmake/cpack_staging.cmake).
    if bash "$ORVANNE_ROOT/tools/release/sign.sh" configured authenticode; then
      bash "$ORVANNE_ROOT/tools/release/sign.sh" authenticode "${made[0]}" >&2
    fi
    ;;
  *) fail "unknown kind $kind: deb or windows" ;;
esac

for file in "${made[@]}"; do
  [ -f "$file" ] || fail "cpack made no $file"
  cp "$file" "$out/"
  echo "$out/$(basename "$file")"
done

# The bills of materials, and the Qt source beside the Windows files.
url="$(sed -n 's/^GITHUB_URL:STRING=//p' "$build/CMakeCache.txt")"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
sbom=(python3 "$ORVANNE_ROOT/tools/release/sbom.py")
case "$kind" in
  deb)
    deb="$out/$(basename "${made[0]}")"
    "${sbom[@]}" deb "$deb" --commit "$commit" --url "$url" --out "$deb.cdx.json"
    echo "$deb.cdx.json"
    ;;
  windows)
    bill="$out/orvanne-tools-$version-windows-x64.cdx.json"
    "${sbom[@]}" windows "$out/$(basename "${made[1]}")" "$out/$(basename "${made[0]}")" \
      --notices "$build/packaging/windows/notices/notices.json" --qt-record "$qt/orvanne" \
      --version "$version" --commit "$commit" --url "$url" --out "$bill"
    echo "$bill"
    # One archive, the same bytes from the same record: names sorted, the
    # release's time, no owner, the same modes.
    qt_source="$out/orvanne-tools-$version-qt-source.tar"
    tar --create --file="$qt_source" --directory="$qt/orvanne/source" --sort=name --format=gnu \
      --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode='u=rwX,go=rX' \
      --transform="s,^\.,orvanne-tools-$version-qt-source," .
    echo "$qt_source"
    ;;
esac
