#!/usr/bin/env bash
# The Windows folder's notices (tools/windows/notices.py), on a small record of a
# Qt build made here: two of Qt's bundled components, one compiled into Qt6Core
# and one not; the real run-time DLLs of the cross compiler, Qt's French
# catalogue and NSIS's stub, with their Debian copyright files. The notices written must pass
# their check; each of these must fail it, named:
#   a DLL added to the folder without a notice; a compiled component's part
#   taken out of the notices; a licence text taken out of LICENSES/; a
#   component newly compiled into a DLL, until the notices are written again.
# Needs what tools/windows.sh --libs-only installs (MinGW-w64, the catalogue, NSIS).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
notices=(python3 "$here/notices.py")
scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-notices.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

failures=0
pass() { echo "notices_test: ✓ $*"; }
fault() { echo "notices_test: ✗ $*" >&2; failures=$((failures + 1)); }

cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "notices_test: $cxx is missing (tools/windows.sh --libs-only installs it)" >&2; exit 1; }
catalogue=/usr/share/qt6/translations/qtbase_fr.qm
[ -f "$catalogue" ] || { echo "notices_test: $catalogue is missing (package qt6-translations-l10n)" >&2; exit 1; }
stub=/usr/share/nsis/Stubs/lzma_solid-amd64-unicode
[ -f "$stub" ] || { echo "notices_test: $stub is missing (package nsis)" >&2; exit 1; }

# The record of a Qt build, as tools/windows/qt_record.py writes it.
qt="$scratch/qt"
record="$qt/orvanne"
mkdir -p "$record/compiled" "$record/LICENSES" "$qt/bin" "$qt/plugins/platforms" \
         "$record/attribution/src/3rdparty/zlib" "$record/attribution/src/3rdparty/md4c"
printf '{"source_package": "qt6-base", "source_version": "6.8.2+dfsg-9", "upstream_version": "6.8.2", "patches": ["fix.patch"]}\n' \
  >"$record/qt.json"
printf 'source/src/corelib/text/qstring.cpp\nsource/src/3rdparty/zlib/src/adler32.c\n/usr/x86_64-w64-mingw32/include/stdio.h\n' \
  >"$record/compiled/bin__Qt6Core.dll.txt"
printf 'source/src/gui/kernel/qguiapplication.cpp\n' >"$record/compiled/bin__Qt6Gui.dll.txt"
printf 'source/src/widgets/kernel/qwidget.cpp\n' >"$record/compiled/bin__Qt6Widgets.dll.txt"
printf 'source/src/plugins/platforms/windows/qwindowsintegration.cpp\n' \
  >"$record/compiled/plugins__platforms__qwindows.dll.txt"
cat >"$record/attribution/src/3rdparty/zlib/qt_attribution.json" <<'EOF'
{
    "Id": "zlib",
    "Name": "Data Compression Library (zlib)",
    "QtUsage": "Used in Qt Core. A description over
 two lines, as Qt writes them.",
    "Version": "1.3.1",
    "LicenseId": "Zlib",
    "LicenseFile": "LICENSE",
    "Copyright": "(C) 1995-2024 Jean-loup Gailly and Mark Adler"
}
EOF
echo "zlib's licence" >"$record/attribution/src/3rdparty/zlib/LICENSE"
cat >"$record/attribution/src/3rdparty/md4c/qt_attribution.json" <<'EOF'
[{
    "Id": "md4c",
    "Name": "MD4C",
    "Files": "md4c.c md4c.h",
    "Version": "0.5.2",
    "LicenseId": "MIT",
    "LicenseFile": "LICENSE.md",
    "Copyright": ["Copyright © 2016-2024 Martin Mitáš"]
}]
EOF
echo "md4c's licence" >"$record/attribution/src/3rdparty/md4c/LICENSE.md"
# As Qt 6.4 describes its public-domain code: a licence in words, no LicenseId.
mkdir -p "$record/attribution/src/3rdparty/md5"
cat >"$record/attribution/src/3rdparty/md5/qt_attribution.json" <<'EOF'
{
    "Id": "md5",
    "Name": "MD5",
    "License": "Public Domain",
    "Copyright": "Written by Colin Plumb in 1993, no copyright is claimed."
}
EOF
echo "source/src/3rdparty/md5/md5.cpp" >>"$record/compiled/bin__Qt6Core.dll.txt"
for spdx in LGPL-3.0-only GPL-3.0-only Zlib MIT Qt-GPL-exception-1.0 BSD-3-Clause; do
  echo "The text of $spdx" >"$record/LICENSES/$spdx.txt"
done
for dll in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll plugins/platforms/qwindows.dll; do
  echo "$dll" >"$qt/$dll"
done

# The folder as cpack installs it, and its notices.
folder="$scratch/folder"
mkdir -p "$folder/plugins/platforms" "$folder/translations"
runtime=()
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  file="$("$cxx" -print-file-name="$dll")"
  cp "$file" "$folder/"
  runtime+=("$dll=$file")
done
cp "$qt"/bin/*.dll "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/plugins/platforms/"
cp "$catalogue" "$folder/translations/"
echo program >"$folder/orvanne_tools.exe"
echo "[Paths]" >"$folder/qt.conf"
cp "$here/../../LICENSE" "$folder/LICENSE.txt"

write() {
  "${notices[@]}" write --qt-record "$record" --out "$scratch/notices" --version 1.0.0 \
    --program-license "$here/../../LICENSE" --program orvanne_tools.exe qt.conf LICENSE.txt \
    --qt "Qt6Core.dll=$qt/bin/Qt6Core.dll" "Qt6Gui.dll=$qt/bin/Qt6Gui.dll" \
         "Qt6Widgets.dll=$qt/bin/Qt6Widgets.dll" \
         "plugins/platforms/qwindows.dll=$qt/plugins/platforms/qwindows.dll" \
    --runtime "${runtime[@]}" --catalogue "translations/qtbase_fr.qm=$catalogue" \
    --crt "$("$cxx" -print-file-name=crt2.o)" --installer-stub "$stub" --installer-files Désinstaller.exe
  rm -rf "$folder/LICENSES"
  cp -r "$scratch/notices/THIRD-PARTY-NOTICES.txt" "$scratch/notices/LICENSES" "$folder/"
}
# check <expected status> <what the failure must name, if any> <case>
check() {
  local status=0
  "${notices[@]}" check --folder "$folder" --qt-record "$record" >"$scratch/out" 2>&1 || status=$?
  if [ "$1" -eq 0 ] && [ "$status" -eq 0 ]; then
    pass "$3"
  elif [ "$1" -ne 0 ] && [ "$status" -ne 0 ] && grep -qF -- "$2" "$scratch/out"; then
    pass "$3: $(grep -F -- "$2" "$scratch/out" | head -n 1 | sed 's/^notices: ✗ //')"
  else
    fault "$3 (exit status $status):"
    sed 's/^/    /' "$scratch/out" >&2
  fi
}

write
check 0 "" "the notices written for the folder pass"
text="$folder/THIRD-PARTY-NOTICES.txt"
grep -q 'Data Compression Library (zlib) 1.3.1 \[qt:zlib\]' "$text" && grep -q "zlib's licence" "$text" &&
  grep -q 'Files: Qt6Core.dll$' <(tr -d '\r' <"$text") ||
  fault "zlib, compiled into Qt6Core.dll, is not named with its version, its DLL and its licence's text"
! grep -q 'qt:md4c' "$text" || fault "MD4C, never compiled, is named"
grep -q 'MD5 \[qt:md5\]' "$text" && grep -q 'Licence: LicenseRef-Public-Domain' "$text" &&
  [ -s "$folder/LICENSES/LicenseRef-Public-Domain.txt" ] ||
  fault "MD5, public domain in words only, is not named with a licence and its text"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$folder/LICENSES/GCC-exception-3.1.txt" &&
  grep -q 'GNU GENERAL PUBLIC LICENSE' "$folder/LICENSES/GPL-3.0-or-later.txt" &&
  [ -s "$folder/LICENSES/ZPL-2.1.txt" ] && [ -s "$folder/LICENSES/LicenseRef-BSD-3-Clause-Lockless.txt" ] ||
  fault "the run-time's licence texts are not all in LICENSES/: $(ls "$folder/LICENSES" | tr '\n' ' ')"
grep -q "Origin: Debian package mingw-w64-x86-64-dev" "$text" ||
  fault "the run-time's Debian package is not named"

grep -q 'Files: Désinstaller.exe' "$text" && [ -s "$folder/LICENSES/LicenseRef-NSIS-LZMA-CPL-1.0-with-exception.txt" ] ||
  fault "NSIS, of which the installer and the uninstaller are made, is not named with its licences"
echo uninstaller >"$folder/Désinstaller.exe"
check 0 "" "the folder as installed, its uninstaller beside the program, passes"
rm "$folder/Désinstaller.exe"

cp "$folder/qt.conf" "$folder/Qt6Network.dll"
check 1 "Qt6Network.dll is in the folder, and no part" "a DLL added without a notice fails"
rm "$folder/Qt6Network.dll"

cp "$text" "$scratch/kept"
awk -v RS='\r?\n=+\r?\n' -v ORS='' '!/\[qt:zlib\]/ { if (NR > 1) printf "\n%s\n", "==="; print }' \
  "$scratch/kept" >"$text"
check 1 "(zlib) is compiled into Qt6Core.dll" "zlib's part taken out fails"
cp "$scratch/kept" "$text"

mv "$folder/LICENSES/Zlib.txt" "$scratch/"
check 1 "LICENSES/Zlib.txt is missing" "zlib's licence text taken out fails"
mv "$scratch/Zlib.txt" "$folder/LICENSES/"

echo "source/src/3rdparty/md4c/md4c.c" >>"$record/compiled/bin__Qt6Gui.dll.txt"
check 1 "MD4C (md4c) is compiled into Qt6Gui.dll" "a component newly compiled in fails until the notices are written again"
write
check 0 "" "written again, the notices name it"
grep -q 'MD4C 0.5.2 \[qt:md4c\]' "$text" || fault "written again, the notices do not name MD4C"

if "${notices[@]}" write --qt-record "$record" --out "$scratch/other" --version 1.0.0 \
     --program-license "$here/../../LICENSE" --program orvanne_tools.exe \
     --qt "Qt6Core.dll=$qt/bin/Qt6Core.dll" --runtime "libssp-0.dll=$("$cxx" -print-file-name=crt2.o)" \
     --catalogue "translations/qtbase_fr.qm=$catalogue" --crt "$("$cxx" -print-file-name=crt2.o)" \
     >"$scratch/out" 2>&1; then
  fault "a run-time library of unknown terms was given a notice"
else
  pass "a run-time library of unknown terms is refused: $(tail -n 1 "$scratch/out")"
fi

if [ "$failures" -gt 0 ]; then
  echo "notices_test: ❌ $failures failures" >&2
  exit 1
fi
echo "notices_test: ✅ passed"
