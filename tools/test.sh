#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then a short
# fuzzing run, the Debian package check, and the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

orvanne_install_packages
orvanne_configure -DORVANNE_WERROR=ON
cmake --build "$ORVANNE_ROOT/build" -j "$(nproc)"
ctest --test-dir "$ORVANNE_ROOT/build" --output-on-failure -j "$(nproc)"
bash "$ORVANNE_ROOT/tools/fuzz.sh"
bash "$ORVANNE_ROOT/tools/package_test.sh"
bash "$ORVANNE_ROOT/tools/sanitize.sh"
