#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then a short
# fuzzing run of the number reading.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

orvanne_install_packages
orvanne_configure -DORVANNE_WERROR=ON
cmake --build "$ORVANNE_ROOT/build" -j "$(nproc)"
ctest --test-dir "$ORVANNE_ROOT/build" --output-on-failure -j "$(nproc)"
if [ -f "$ORVANNE_ROOT/tools/fuzz.sh" ]; then
  bash "$ORVANNE_ROOT/tools/fuzz.sh"
fi
