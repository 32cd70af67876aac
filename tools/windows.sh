#!/usr/bin/env bash
# The Windows edition, cross-built here with MinGW-w64 by the same CMake project
# (the preset "windows", build-windows/) and tested under Wine:
#   bash tools/windows.sh              everything: Qt for Windows (built once per
#                                      machine by tools/windows/build_qt.sh, then
#                                      taken from its cache), the program and its
#                                      tests under Wine, the installer and the
#                                      portable zip, and a session of the
#                                      installed program driven by real keys,
#                                      the installer of a newer version run
#                                      over it and back, and what UI
#                                      Automation (Narrator, NVDA) reads of
#                                      the program, under Wine 10; then the
#                                      installer and the zip built twice must
#                                      be the same bytes, signed with throwaway
#                                      keys, and the signing tests (the
#                                      settings through sudo included); the folder's
#                                      third-party notices checked against what
#                                      Qt's build compiled, and the Windows
#                                      files' bill of materials validated
#   bash tools/windows.sh --libs-only  only the Qt-free libraries (loan/,
#                                      formats/) and their tests, the signing
#                                      tests and the notices' test: no Qt needed
# Prints the paths of the installer and of the zip. Time and disk: docs/figures.md.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"
build="$ORVANNE_ROOT/build-windows"
export ORVANNE_REQUIRE_ALL=1

libs_only=false
case "${1:-}" in
  --libs-only) libs_only=true ;;
  "") ;;
  *) echo "usage: $0 [--libs-only]" >&2; exit 2 ;;
esac
steps=10
"$libs_only" && steps=5

# Another account: sudo is asked first, once, while someone is there, and stays
# valid to the end: the packages, the machine's cache of Qt for Windows, the
# scratch root of the signing settings' test and, on Debian 12, the Debian 13
# root of the UI Automation step go through it.
[ "$(id -u)" -eq 0 ] || orvanne_keep_sudo "" "les paquets, le cache de Qt pour Windows et les racines Debian"

# What the Qt-free libraries' build and tests take, and for the whole edition
# what Qt for Windows, the installer and the session take (tools/setup.sh).
packages=("${ORVANNE_WINDOWS_PACKAGES[@]}")
read -r -a node <<<"$(orvanne_node_packages)"
packages+=("${node[@]}")
"$libs_only" || packages+=("${ORVANNE_WINDOWS_QT_PACKAGES[@]}")
orvanne_install_missing 1 "$steps" "${packages[@]}"

options=()
if "$libs_only"; then
  orvanne_step 2 "$steps" "Qt pour Windows : pas nécessaire pour les bibliothèques sans Qt"
  options=(-DORVANNE_LIBS_ONLY=ON -UORVANNE_WINDOWS_QT)
else
  orvanne_step 2 "$steps" "Qt pour Windows (construit une fois par machine, puis repris du cache)"
  start=$SECONDS
  qt="$(bash "$ORVANNE_ROOT/tools/windows/build_qt.sh" | tail -n 1)"
  echo "Qt pour Windows : $qt ($((SECONDS - start)) s)"
  options=(-DORVANNE_LIBS_ONLY=OFF "-DORVANNE_WINDOWS_QT=$qt")
fi

orvanne_step 3 "$steps" "compilation croisée pour Windows (build-windows/)"
start=$SECONDS
orvanne_configure windows "${options[@]}"
orvanne_build windows
echo "Compilation : $((SECONDS - start)) s"

orvanne_step 4 "$steps" "tests Windows sous Wine (préfixe Wine temporaire)"
bash "$ORVANNE_ROOT/tools/windows/test.sh" "$build"
if "$libs_only"; then
  orvanne_step 5 "$steps" "signatures : Authenticode et OpenPGP avec des clés jetables, et par sudo ; avis de tiers"
  bash "$ORVANNE_ROOT/tools/release/signing_test.sh"
  orvanne_as_root bash "$ORVANNE_ROOT/tools/release/sudo_settings_test.sh"
  bash "$ORVANNE_ROOT/tools/windows/notices_test.sh"
  echo
  echo "✅ Tests Windows des bibliothèques sans Qt passés."
  exit 0
fi

# The installer and the zip as a release has them (tools/release.sh): the
# program alone, reproducible, in build-windows-package/.
orvanne_step 5 "$steps" "installateur et zip portable, comme publiés (build-windows-package/)"
release_files="$ORVANNE_ROOT/build-windows-package/publication"
rm -rf "$release_files"
made="$(bash "$ORVANNE_ROOT/tools/release/build_package.sh" windows "$release_files")"
mapfile -t made <<<"$made"
installer="${made[0]}"
portable="${made[1]}"
ls -l "${made[@]}"
# The folder as the zip unpacks it: each file named by its notices, each
# component compiled into its Qt named; and the files' bill of materials.
rm -rf "$release_files/unpacked"
mkdir "$release_files/unpacked"
(cd "$release_files/unpacked" && unzip -q "$portable")
python3 "$ORVANNE_ROOT/tools/windows/notices.py" check --folder "$(find "$release_files/unpacked" -mindepth 1 -maxdepth 1 -type d)" \
  --qt-record "$qt/orvanne"
bash "$ORVANNE_ROOT/tools/release/sbom_validate.sh" "$release_files"/*.cdx.json

orvanne_step 6 "$steps" "session sous Wine : installation, calcul, export, désinstallation"
ORVANNE_QT_RECORD="$qt/orvanne" bash "$ORVANNE_ROOT/tools/windows/session_test.sh" "$installer" "$portable" \
  "$ORVANNE_ROOT/orvanne_tools/window/tests/export_180000.csv" 180000 \
  "$build/fenetre-wine.png"

orvanne_step 7 "$steps" "mises à jour sous Wine : l'installateur d'une version plus récente par-dessus celle-ci, et l'inverse"
start=$SECONDS
newer="$(bash "$ORVANNE_ROOT/tools/windows/newer_version.sh" "$ORVANNE_ROOT/build-windows-newer/publication")"
mapfile -t newer <<<"$newer"
echo "Version plus récente construite en $((SECONDS - start)) s"
start=$SECONDS
bash "$ORVANNE_ROOT/tools/windows/upgrade_test.sh" "$installer" "$portable" "${newer[@]}"
echo "Mises à jour : $((SECONDS - start)) s"

orvanne_step 8 "$steps" "lecteurs d'écran : ce que UI Automation donne à Narrateur et NVDA"
bash "$ORVANNE_ROOT/tools/windows/uia_test.sh" "$installer"

orvanne_step 9 "$steps" "reproductibilité : installateur et zip signés construits deux fois, dans deux dossiers, octet pour octet"
bash "$ORVANNE_ROOT/tools/release/reproducible_test.sh" windows --signed

orvanne_step 10 "$steps" "signatures : Authenticode de l'installateur et OpenPGP, avec des clés jetables, et par sudo ; avis de tiers"
bash "$ORVANNE_ROOT/tools/release/signing_test.sh" "$installer"
orvanne_as_root bash "$ORVANNE_ROOT/tools/release/sudo_settings_test.sh"
bash "$ORVANNE_ROOT/tools/windows/notices_test.sh"

echo
echo "✅ Édition Windows construite et testée."
echo "   Installateur : $installer"
echo "   Zip portable : $portable"
