#!/bin/bash
# Builds Qt for Windows once per machine, from the Debian release's own qtbase
# source, with MinGW-w64 (posix threads) and the host's Qt tools of the same
# version, and prints the folder it is installed in (its last line of output).
# The same source, options and compiler give the same DLLs on any machine and
# in any cache folder. Beside the install, orvanne/ holds the record of the
# build that a release owes its users (tools/windows/qt_record.py): the source
# package, the patches, the options and this script; what went into each DLL;
# Qt's attribution files and licence texts.
#
# The install is cached outside the clone, in
#   ${ORVANNE_WINDOWS_CACHE:-/var/cache/orvanne-tools}/qt-<Debian version>-mingw-<key>
# where <key> is a hash of everything that shapes the build: the configuration
# below, the patches of qt-patches/, the source version and the cross
# compiler's version. A change of any of them builds a new folder. The build runs in a work folder beside it and is
# moved into place only once installed whole, so an interrupted build is never
# taken for a cached one; the next run goes on from where it stopped (the work
# folder of the same key, once configured, is built on, not started again).
#
# Needs: the packages that tools/windows.sh installs, and Debian's
# package registry (the source is fetched with apt-get source through a private
# apt configuration: the machine's own sources are left as they are).
# ORVANNE_JOBS sets the build's parallel jobs (default: the number of cores).
#   build_qt.sh            builds it unless cached, then prints its folder
#   build_qt.sh --cached   prints its folder if cached; exit status 1 otherwise
set -euo pipefail
cached_only=false
case "${1:-}" in
  --cached) cached_only=true ;;
  "") ;;
  *) echo "usage: $0 [--cached]" >&2; exit 2 ;;
esac

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache_root="${ORVANNE_WINDOWS_CACHE:-/var/cache/orvanne-tools}"
jobs="${ORVANNE_JOBS:-$(nproc)}"

say() { printf '%s\n' "$*" >&2; }
fail() { say "❌ $*"; exit 1; }

# The host's Qt: its tools (moc, rcc, uic...) build the Windows Qt, and its
# Debian source version is the source we build.
qt_source_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null)" ||
  fail "Qt 6 n'est pas installé (paquet qt6-base-dev) : lancez d'abord « bash tools/windows.sh », qui installe ce qu'il faut."
qt_source_package="$(dpkg-query -W -f='${source:Package}' qt6-base-dev)"

# The DirectWrite options differ by Qt version (their place in the options, and
# so the cache key, is the same). Qt 6.4 without Direct2D builds none of its
# DirectWrite code, but its windows plugin then still asks for DirectWrite's font
# database: all three are off. Qt 6.8's GDI font database is made of DirectWrite
# types whatever the options, and its DirectWrite engine needs Direct2D: both are
# on, and only DirectWrite 3, which would make DirectWrite's own font database
# the default one, is off.
# The direct2d platform plugin, which Direct2D 1.1 brings, is never shipped: not
# built (its own feature, direct2d1_1; Qt 6.4 without Direct2D has none of it).
case "$qt_source_version" in
  6.4.*) windows_fonts=(-DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF -DFEATURE_directwrite3=OFF) ;;
  *) windows_fonts=(-DFEATURE_direct2d=ON -DFEATURE_directwrite=ON -DFEATURE_directwrite3=OFF -DFEATURE_direct2d1_1=OFF) ;;
esac

cxx=x86_64-w64-mingw32-g++-posix
cc=x86_64-w64-mingw32-gcc-posix
command -v "$cxx" >/dev/null || fail "Le compilateur $cxx est introuvable (paquet g++-mingw-w64-x86-64-posix)."

# What Qt for Windows holds: Core, Gui, Widgets and Test, the windows and
# offscreen platform plugins, and its own copies of FreeType, HarfBuzz, libpng,
# zlib and PCRE2 (nothing of the host's). OpenGL stays on: the windows platform
# plugin does not build without it. Debian's source leaves out the Wintab
# headers, so no tablet events. Fonts go through GDI's font database (or
# FreeType), the one that tools/windows/qt-patches mends: see windows_fonts above.
qt_options=(
  -DCMAKE_SYSTEM_NAME=Windows
  -DCMAKE_SYSTEM_PROCESSOR=x86_64
  "-DCMAKE_C_COMPILER=$cc"
  "-DCMAKE_CXX_COMPILER=$cxx"
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_gui=ON
  -DFEATURE_widgets=ON
  -DFEATURE_testlib=ON
  -DFEATURE_opengl=ON
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  "${windows_fonts[@]}"
  -DFEATURE_tabletevent=OFF
  -DFEATURE_freetype=ON
  -DFEATURE_harfbuzz=ON
  -DFEATURE_png=ON
  -DFEATURE_jpeg=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_glib=OFF
  # Without their link time, as the program's own files: the same source and
  # compiler give the same DLLs on every machine.
  -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp
  -DCMAKE_MODULE_LINKER_FLAGS=-Wl,--no-insert-timestamp
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp
)

# Qt's own faults that the program meets, mended in the source before the build
# (each patch says what it mends).
patches=("$here"/qt-patches/*.patch)

compiler_version="$("$cxx" --version | head -n 1)"
key="$( { printf '%s\n' "$qt_source_package $qt_source_version" "$compiler_version" "${qt_options[@]}"
          cat "${patches[@]}"; } | sha256sum | cut -c1-12)"
prefix="$cache_root/qt-$qt_source_version-mingw-$key"

if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  say "Qt $qt_source_version pour Windows : déjà construit dans $prefix"
  printf '%s\n' "$prefix"
  exit 0
fi
if "$cached_only"; then
  say "Qt $qt_source_version pour Windows n'est pas dans le cache ($prefix)."
  exit 1
fi

# The machine's cache is written by whoever builds in it. An account other than
# root may not make it (/var/cache is root's) or write in it (root made it, or
# a build in a Debian root did): it is then made, or given to the account,
# through sudo, whose password tools/windows.sh asked at its start.
if ! { mkdir -p "$cache_root" 2>/dev/null && [ -w "$cache_root" ]; }; then
  ORVANNE_ROOT="$(cd "$here/../.." && pwd)"
  source "$ORVANNE_ROOT/tools/setup.sh"
  orvanne_require_root "mkdir -p '$cache_root' && chown -R $(id -un): '$cache_root'"
  say "Le cache de Qt pour Windows ($cache_root) devient celui de $(id -un), par sudo."
  orvanne_as_root mkdir -p "$cache_root"
  orvanne_as_root chown -R "$(id -u):$(id -g)" "$cache_root"
fi
# One build at a time per key; a second run waits for the first.
exec 9>"$cache_root/.qt-$key.lock"
flock 9
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  printf '%s\n' "$prefix"
  exit 0
fi

# Fetches the source into the work folder and configures the build there.
fetch_and_configure() {
  # The source, through a private apt configuration: the deb-src twins of the
  # machine's Debian sources of this release, with lists and downloads of its own.
  apt_dir="$work/apt"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  codename="$(. /etc/os-release && printf '%s' "$VERSION_CODENAME")"
  {
    shopt -s nullglob
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$file" ] || continue
      awk -v release="$codename" '$1 == "deb" {
          for (i = 2; i <= NF; i++) if ($i == release || index($i, release "-") == 1) {
            sub(/^deb/, "deb-src"); print; break } }' "$file"
    done
  } >"$apt_dir/sources.list"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: those whose suites are this release's become deb-src.
    awk -v release="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
      {
        keep = 0; n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) if (lines[i] ~ /^Suites:/) {
          m = split(lines[i], words, /[ \t]+/)
          for (j = 2; j <= m; j++) if (words[j] == release || index(words[j], release "-") == 1) keep = 1
        }
        if (!keep || $0 !~ /(^|\n)Types:[^\n]*deb([ \t]|$|\n)/) next
        out = ""
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^Types:/) line = "Types: deb-src"
          if (line ~ /^Enabled:[ \t]*no/) next
          out = out line "\n"
        }
        printf "%s\n", out
      }' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
  done
  apt_options=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
  )
  apt-get "${apt_options[@]}" -q update >&2 ||
    fail "Impossible de lire les listes de sources Debian (deb-src) : le dépôt Debian est-il joignable ?"
  (cd "$work" && apt-get "${apt_options[@]}" -q source --only-source "$qt_source_package=$qt_source_version" >&2) ||
    fail "Impossible de télécharger la source $qt_source_package $qt_source_version."
  source_dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$qt_source_package-*" | head -n 1)"
  [ -n "$source_dir" ] || fail "La source de $qt_source_package n'a pas été dépaquetée dans $work."
  local patch
  for patch in "${patches[@]}"; do
    patch -d "$source_dir" -p1 --forward --quiet <"$patch" ||
      fail "La correction $(basename "$patch") ne s'applique pas à la source de Qt $qt_source_version."
  done

  start=$SECONDS
  cmake -S "$source_dir" -B "$work/build" -G Ninja "${qt_options[@]}" "${path_options[@]}" \
    "-DCMAKE_INSTALL_PREFIX=$prefix" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; fail "La configuration de Qt pour Windows a échoué (journal : $work/configure.log)."; }
  say "Qt configuré en $((SECONDS - start)) s"
  touch "$work/configured"
}

work="$cache_root/.work-qt-$qt_source_version-mingw-$key"
# The work folder's name stays out of the binaries (a file name in an assertion's
# text, say): the same DLLs from any cache folder.
path_options=(
  "-DCMAKE_C_FLAGS=-ffile-prefix-map=$work=/qt"
  "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$work=/qt"
)
if [ -f "$work/configured" ]; then
  say "Qt $qt_source_version pour Windows : reprise de la construction dans $work"
else
  rm -rf "$work"
  mkdir -p "$work"
  say "Qt $qt_source_version pour Windows : construction dans $work (environ 45 minutes sur 2 cœurs)"
  fetch_and_configure
fi
source_dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$qt_source_package-*" | head -n 1)"
# What the build records of time (rcc's resources) is the source's own: the
# date of its Debian changelog entry.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -STimestamp)"
export SOURCE_DATE_EPOCH
start=$SECONDS
cmake --build "$work/build" --parallel "$jobs" >&2 ||
  fail "La construction de Qt pour Windows a échoué (dossier : $work/build)."
say "Qt construit en $((SECONDS - start)) s"
# Installed first under the work folder, then moved into place whole.
rm -rf "$work/stage"
DESTDIR="$work/stage" cmake --install "$work/build" >"$work/install.log" 2>&1 ||
  { tail -n 20 "$work/install.log" >&2; fail "L'installation de Qt pour Windows a échoué."; }
# Beside Qt, what a release owes its users about it (tools/windows/qt_record.py):
# the source it was built from, how, what went into each DLL, and the notices
# of the third-party code that Qt bundles.
printf '%s\n' "${qt_options[@]}" "${path_options[@]/"$work"/<work folder>}" >"$work/options.txt"
python3 "$here/qt_record.py" --source "$source_dir" --build "$work/build" \
  --package-files "$work" --script "$here/build_qt.sh" --options "$work/options.txt" \
  --out "$work/stage$prefix/orvanne" "${patches[@]}" ||
  fail "Le relevé de la construction de Qt pour Windows a échoué (dossier : $work/build)."
mv "$work/stage$prefix" "$prefix"
rm -rf "$work"
say "Qt $qt_source_version pour Windows installé dans $prefix ($(du -sh "$prefix" | cut -f1))"
printf '%s\n' "$prefix"
