#!/usr/bin/env bash
# Validates bills of materials against the CycloneDX schema of their version,
# with the strict JSON validator of CycloneDX's own library for Node.js
# (@cyclonedx/cyclonedx-library, with the schemas it carries):
#   bash tools/release/sbom_validate.sh FILE...
# The library is installed once, with npm, in build-sbom/ of the checkout
# (ORVANNE_SBOM_TOOLS names another folder); Node.js and npm must be there
# (Debian packages nodejs and npm: tools/release.sh and tools/test.sh install
# them). Exit status: 0 every bill is valid, 1 otherwise.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tools="${ORVANNE_SBOM_TOOLS:-$ORVANNE_ROOT/build-sbom}"
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
command -v node >/dev/null && command -v npm >/dev/null ||
  { echo "sbom_validate: Node.js and npm are missing (Debian packages nodejs and npm)" >&2; exit 1; }

# One version of the library and of its validator's plug-ins, the last that
# runs on Debian 12's Node.js 18.
library="@cyclonedx/cyclonedx-library@7.1.0"
plugins=(ajv@8.17.1 ajv-formats@3.0.1 ajv-formats-draft2019@1.6.1)
stamp="$tools/installed-$(printf '%s\n' "$library" "${plugins[@]}" | sha256sum | cut -c1-12)"
if [ ! -f "$stamp" ]; then
  rm -rf "$tools"
  mkdir -p "$tools"
  echo '{"private": true}' >"$tools/package.json"
  (cd "$tools" && npm install --no-audit --no-fund --omit=optional --loglevel=error "$library" "${plugins[@]}" >&2) ||
    { echo "sbom_validate: npm could not install $library" >&2; exit 1; }
  touch "$stamp"
fi

NODE_PATH="$tools/node_modules" node - "$@" <<'SCRIPT'
const fs = require('fs');
const { Validation } = require('@cyclonedx/cyclonedx-library');
(async () => {
  let invalid = 0;
  for (const file of process.argv.slice(2)) {
    let version;
    try {
      version = JSON.parse(fs.readFileSync(file, 'utf8')).specVersion;
    } catch (error) {
      console.error(`sbom_validate: ✗ ${file}: not JSON: ${error.message}`);
      invalid++;
      continue;
    }
    let errors;
    try {
      errors = await new Validation.JsonStrictValidator(version).validate(fs.readFileSync(file, 'utf8'));
    } catch (error) {
      console.error(`sbom_validate: ✗ ${file}: ${error.message}`);
      invalid++;
      continue;
    }
    if (errors === null) {
      console.log(`sbom_validate: ✓ ${file}: valid CycloneDX ${version}`);
    } else {
      console.error(`sbom_validate: ✗ ${file}: not valid CycloneDX ${version}:\n${JSON.stringify(errors, null, 2).slice(0, 4000)}`);
      invalid++;
    }
  }
  process.exit(invalid ? 1 : 0);
})();
SCRIPT
