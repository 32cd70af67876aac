#!/usr/bin/env bash
# Builds the Windows installer and zip of a version newer than this checkout's,
# for tools/windows/upgrade_test.sh to install over this one:
#   bash tools/windows/newer_version.sh <out folder>
#
# They are made as a release makes them (tools/release/build_package.sh windows)
# from a copy of the checkout's files as they are now (committed or not, the
# ignored ones left out), in build-windows-newer/src, where the next run builds
# again only what changed. The copy differs in two things:
# - the version of project() in CMakeLists.txt, its last number raised by one
#   (1.0.0 gives 1.0.1): the window's title, the executable's details, the
#   installer's name and what it registers follow;
# - the program's licence is installed as LICENCE.txt instead of LICENSE.txt:
#   a file of the installed version that the newer one no longer has, which an
#   upgrade must not leave behind.
# Prints the paths of the installer and the zip, one a line, and nothing else on
# its output.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

fail() { echo "❌ version plus récente : $*" >&2; exit 1; }
[ $# -eq 1 ] || { echo "usage: $0 <out folder>" >&2; exit 2; }
mkdir -p "$1"
out="$(cd "$1" && pwd)"

# The copy has no history: the time and the name of the commit checked out.
SOURCE_DATE_EPOCH="$(git -C "$ORVANNE_ROOT" log -1 --format=%ct)"
ORVANNE_COMMIT="$(git -C "$ORVANNE_ROOT" rev-parse HEAD)"
export SOURCE_DATE_EPOCH ORVANNE_COMMIT

copy="$ORVANNE_ROOT/build-windows-newer/src"
mkdir -p "$copy"
# Files keep their times: the copy's build folder builds again only what changed.
(cd "$ORVANNE_ROOT" && git ls-files -z --cached --others --exclude-standard |
   tar --null --files-from=- --create --file=-) | tar --extract --file=- --directory="$copy"

version="$(sed -n 's/^project(orvanne_tools VERSION \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$copy/CMakeLists.txt")"
[ -n "$version" ] || fail "pas de version dans la ligne project() de CMakeLists.txt"
newer="${version%.*}.$((${version##*.} + 1))"
sed -i "s/^project(orvanne_tools VERSION $version /project(orvanne_tools VERSION $newer /" "$copy/CMakeLists.txt"
sed -i 's/LICENSE\.txt/LICENCE.txt/g' "$copy/packaging/windows/CMakeLists.txt"
if ! grep -q "VERSION $newer " "$copy/CMakeLists.txt" ||
   ! grep -q 'RENAME LICENCE.txt' "$copy/packaging/windows/CMakeLists.txt"; then
  fail "la copie n'a pas pu être changée"
fi

echo "version plus récente : $newer, construite dans $copy" >&2
rm -rf "$copy/publication"
made="$(bash "$copy/tools/release/build_package.sh" windows "$copy/publication")"
mapfile -t made <<<"$made"
count=0
for file in "${made[@]}"; do
  case "$file" in
    *"-$newer-windows-x64.exe" | *"-$newer-windows-x64.zip")
      cp "$file" "$out/"
      echo "$out/$(basename "$file")"
      count=$((count + 1))
      ;;
  esac
done
[ "$count" -eq 2 ] || fail "la construction n'a pas fait l'installateur et le zip de la version $newer"
