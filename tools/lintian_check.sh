#!/usr/bin/env bash
# Checks a Debian package of the program with lintian, as Debian's own archive
# would and more: no error and no warning, and each remaining informational,
# pedantic or overridden tag explained in packaging/README.md's table of them.
#   bash tools/lintian_check.sh <package.deb>
# Used by tools/package_test.sh (the tests) and tools/release.sh (each release's
# package, on its own Debian release).
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fail() { echo "lintian_check: $*" >&2; exit 1; }
[ $# -eq 1 ] || { echo "usage: $0 <package.deb>" >&2; exit 2; }
deb="$1"

echo "lintian_check: lintian -i -I -E --pedantic --show-overrides $(basename "$deb")"
report=$(lintian -i -I -E --pedantic --show-overrides "$deb" 2>&1) || true
tags=$(printf '%s\n' "$report" | grep -E '^[A-Z]: ' || true)
printf '%s\n' "${tags:-(no tag)}"
if printf '%s\n' "$tags" | grep -qE '^[EW]: '; then
  printf '%s\n' "$report"
  fail "lintian reports errors or warnings"
fi
while read -r tag; do
  [ -n "$tag" ] || continue
  grep -qF "| \`$tag\` |" "$ORVANNE_ROOT/packaging/README.md" \
    || fail "lintian tag $tag is not explained in packaging/README.md"
done < <(printf '%s\n' "$tags" | sed -nE 's/^[IPOX]: [^ ]+ ([a-z0-9-]+).*/\1/p' | sort -u)
