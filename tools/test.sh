#!/usr/bin/env bash
# Builds everything in build-test/ with warnings as errors and runs every test;
# then a short fuzzing run (build-fuzz/), the Debian package check, the
# licences (reuse lint) and the package's bill of materials, the package built
# twice in two folders to the same bytes (as releases are), from the source
# archive of HEAD (tools/release/archive_test.sh), and the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# It never touches build/, the folder of run.sh. Every tool the tests use is
# installed first, so a test that skips fails the run (ORVANNE_REQUIRE_ALL=1).
# Run by an account other than root, the cases that need root's rights (labelled
# "root") run last, through sudo, asked once; they write only in scratch folders.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"
build="$ORVANNE_ROOT/build-test"

# Another account: sudo is asked first, while someone is there, and stays valid
# to the end.
[ "$(id -u)" -eq 0 ] || orvanne_keep_sudo "les paquets qui manqueraient"
orvanne_install_packages 1 10 tests
export ORVANNE_REQUIRE_ALL=1 ORVANNE_ROOT_TESTS_LAST=1
orvanne_step 2 10 "configuration, avertissements traités en erreurs (build-test/)"
orvanne_configure tests
orvanne_step 3 10 "compilation du programme, des tests et des bancs d'essai (build-test/)"
orvanne_build tests
orvanne_step 4 10 "tests GoogleTest et Qt Test (build-test/)"
orvanne_ctest tests
orvanne_step 5 10 "fuzzing : courtes séances libFuzzer des lectures de nombres et de l'export (build-fuzz/)"
bash "$ORVANNE_ROOT/tools/fuzz.sh"
orvanne_step 6 10 "vérification du paquet Debian (build-test/)"
bash "$ORVANNE_ROOT/tools/package_test.sh" "$build"
orvanne_step 7 10 "licences : reuse lint, et la nomenclature CycloneDX du paquet validée (build-test/)"
bash "$ORVANNE_ROOT/tools/release/licensing_test.sh" "$build"
orvanne_step 8 10 "archive source de HEAD : le paquet Debian construit deux fois depuis elle, sans git, dans deux dossiers, octet pour octet"
bash "$ORVANNE_ROOT/tools/release/archive_test.sh"
orvanne_step 9 10 "sanitizers : tous les tests sous AddressSanitizer et UndefinedBehaviorSanitizer (build-asan/)"
bash "$ORVANNE_ROOT/tools/sanitize.sh"
orvanne_step 10 10 "cas qui demandent les droits de root (build-test/ et build-asan/)"
if [ "$(id -u)" -eq 0 ]; then
  echo "Passés avec les autres aux étapes 4 et 9 : ce compte est root."
else
  orvanne_root_ctest tests sanitizers
fi
echo
echo "✅ Tous les tests sont passés."
