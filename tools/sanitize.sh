#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (the preset "sanitizers") and runs the whole test suite there. Any
# report fails the run. The preset's tests run with the sanitizers' options:
# leaks inside the system's font and graphics libraries are theirs, not ours
# (tools/lsan.supp); nothing of the program's own code is suppressed.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

orvanne_configure sanitizers
orvanne_build sanitizers
orvanne_ctest sanitizers
