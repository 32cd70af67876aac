#!/usr/bin/env bash
# Builds everything in build-test/ with warnings as errors and runs every test;
# then a short fuzzing run (build-fuzz/), the Debian package check, and the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# It never touches build/, the folder of run.sh.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"
build="$ORVANNE_ROOT/build-test"

orvanne_install_packages 1 7 tests
orvanne_step 2 7 "configuration, avertissements traités en erreurs (build-test/)"
orvanne_configure build-test -DORVANNE_WERROR=ON
orvanne_step 3 7 "compilation du programme, des tests et des bancs d'essai (build-test/)"
cmake --build "$build" -j "$(nproc)"
orvanne_step 4 7 "tests GoogleTest et Qt Test (build-test/)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
orvanne_step 5 7 "fuzzing : courtes séances libFuzzer des lectures de nombres et de l'export (build-fuzz/)"
bash "$ORVANNE_ROOT/tools/fuzz.sh"
orvanne_step 6 7 "vérification du paquet Debian (build-test/)"
bash "$ORVANNE_ROOT/tools/package_test.sh" "$build"
orvanne_step 7 7 "sanitizers : tous les tests sous AddressSanitizer et UndefinedBehaviorSanitizer (build-asan/)"
bash "$ORVANNE_ROOT/tools/sanitize.sh"
echo
echo "✅ Tous les tests sont passés."
