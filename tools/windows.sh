#!/usr/bin/env bash
# The Windows build, cross-built here with MinGW-w64 by the same CMake project
# (cmake/mingw-w64-x86_64.cmake) and tested under Wine:
#   bash tools/windows.sh              Qt for Windows (built once per machine,
#                                      tools/windows/build_qt.sh), then the
#                                      cross-build and its tests
#   bash tools/windows.sh --libs-only  only the Qt-free libraries (loan/,
#                                      formats/) and their tests: no Qt needed
# The build folder is build-windows/. The program itself does not build for
# Windows yet: with Qt, the same Qt-free part is built and tested for now.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"
build="$ORVANNE_ROOT/build-windows"

libs_only=false
case "${1:-}" in
  --libs-only) libs_only=true ;;
  "") ;;
  *) echo "usage: $0 [--libs-only]" >&2; exit 2 ;;
esac

# The cross compiler, Wine, GoogleTest's source, and for Qt for Windows its
# source's unpacking (dpkg-dev) and the host's Qt tools of the same version.
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest)
if ! "$libs_only"; then packages+=(dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools); fi
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  orvanne_step 1 4 "paquets : tout est déjà installé"
else
  orvanne_require_root "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  orvanne_step 1 4 "paquets : installation de ${#missing[@]} paquets Debian et de leurs dépendances"
  orvanne_as_root apt-get update -q
  orvanne_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

qt_options=()
if "$libs_only"; then
  orvanne_step 2 4 "Qt pour Windows : pas nécessaire pour les bibliothèques sans Qt"
else
  orvanne_step 2 4 "Qt pour Windows (construit une fois par machine, puis repris du cache)"
  qt="$(bash "$ORVANNE_ROOT/tools/windows/build_qt.sh" | tail -n 1)"
  qt_options=("-DORVANNE_WINDOWS_QT=$qt")
fi

orvanne_step 3 4 "compilation croisée pour Windows (build-windows/)"
# Until the program builds for Windows, only its Qt-free libraries do.
cmake -S "$ORVANNE_ROOT" -B "$build" -G Ninja --log-level=NOTICE \
  "-DCMAKE_TOOLCHAIN_FILE=$ORVANNE_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DORVANNE_WERROR=ON -DBUILD_TESTING=ON -DORVANNE_BUILD_BENCHMARKS=OFF -DORVANNE_WINDOWS_LIBS_ONLY=ON \
  "${qt_options[@]}"
cmake --build "$build" -j "$(nproc)"

orvanne_step 4 4 "tests Windows sous Wine (préfixe Wine temporaire)"
bash "$ORVANNE_ROOT/tools/windows/test.sh" "$build"
echo
echo "✅ Tests Windows passés."
