#!/usr/bin/env bash
# What the source and the Debian package say of their licences and contents:
# - `reuse lint`: every file of the project has its copyright and licence
#   (.reuse/dep5), every licence named has its text in LICENSES/, and the
#   Debian copyright file says the same;
# - the bill of materials of the Debian package built in the folder given
#   (tools/release/sbom.py deb) and of a source archive: valid CycloneDX
#   (tools/release/sbom_validate.sh), every file of the package listed with its
#   SHA-256, every dependency with the version installed here, the same bytes
#   when made twice; a bill with a broken checksum must fail the validator.
#
#   bash tools/release/licensing_test.sh <build folder holding orvanne-tools_*.deb>
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?usage: $0 <build folder holding the .deb>}"
sbom=(python3 "$ORVANNE_ROOT/tools/release/sbom.py")
validate=(bash "$ORVANNE_ROOT/tools/release/sbom_validate.sh")
scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-licensing.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export SOURCE_DATE_EPOCH=1700000000
url=https://github.example/orvanne/orvanne-tools

failures=0
pass() { echo "licensing_test: ✓ $*"; }
fault() { echo "licensing_test: ✗ $*" >&2; failures=$((failures + 1)); }

# --- REUSE ---------------------------------------------------------------------

# On the project's own files, copied: in a source archive, reuse has no git to
# tell them from what the builds made beside them.
source "$ORVANNE_ROOT/tools/setup.sh"
mkdir "$scratch/source"
(cd "$ORVANNE_ROOT" && orvanne_source_files | tar --null --files-from=- --create --file=-) |
  tar --extract --file=- --directory="$scratch/source"
if (cd "$scratch/source" && reuse lint) >"$scratch/reuse" 2>&1; then
  pass "reuse lint: $(grep -E 'Files with license information' "$scratch/reuse" | sed 's/^\* //')"
else
  fault "reuse lint fails:"
  sed 's/^/    /' "$scratch/reuse" >&2
fi
# The Debian copyright file gives what REUSE gives: one holder, the MIT terms
# (Debian's name for them is Expat).
dep5_copyright="$(sed -n 's/^Copyright: //p' "$ORVANNE_ROOT/.reuse/dep5")"
debian_copyright="$(sed -n 's/^Copyright: //p' "$ORVANNE_ROOT/packaging/copyright.in")"
if [ "$dep5_copyright" = "$debian_copyright" ] && grep -qx 'License: MIT' "$ORVANNE_ROOT/.reuse/dep5" &&
   grep -qx 'License: Expat' "$ORVANNE_ROOT/packaging/copyright.in" &&
   cmp -s "$ORVANNE_ROOT/LICENSE" "$ORVANNE_ROOT/LICENSES/MIT.txt"; then
  pass "REUSE and the Debian copyright file agree: $dep5_copyright, MIT"
else
  fault "REUSE (.reuse/dep5, LICENSES/MIT.txt) and packaging/copyright.in disagree: '$dep5_copyright' and '$debian_copyright'"
fi

# --- The Debian package's bill -----------------------------------------------------

mapfile -t debs < <(find "$build" -maxdepth 1 -name 'orvanne-tools_*.deb')
[ "${#debs[@]}" -eq 1 ] || { echo "licensing_test: expected one package in $build, found ${#debs[@]}" >&2; exit 1; }
deb="${debs[0]}"
"${sbom[@]}" deb "$deb" --commit 0123456789abcdef --url "$url" --out "$scratch/deb.cdx.json"
"${sbom[@]}" deb "$deb" --commit 0123456789abcdef --url "$url" --out "$scratch/deb-again.cdx.json"
if "${validate[@]}" "$scratch/deb.cdx.json" >"$scratch/valid" 2>&1; then
  pass "the package's bill is valid CycloneDX"
else
  fault "the package's bill is not valid CycloneDX:"
  sed 's/^/    /' "$scratch/valid" >&2
fi
cmp -s "$scratch/deb.cdx.json" "$scratch/deb-again.cdx.json" && pass "made twice, the package's bill is the same bytes" ||
  fault "made twice, the package's bill differs"

# What the bill lists against what the package holds, read here by other means.
mkdir "$scratch/unpacked"
dpkg-deb -x "$deb" "$scratch/unpacked"
(cd "$scratch/unpacked" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum |
   sed 's,  ,  /,') >"$scratch/held"
python3 - "$scratch/deb.cdx.json" <<'PYTHON' | LC_ALL=C sort -k2 >"$scratch/listed"
import json, sys
for component in json.load(open(sys.argv[1], encoding="utf-8"))["components"]:
    if component["type"] == "file":
        print(f"{component['hashes'][0]['content']}  {component['name']}")
PYTHON
if diff <(LC_ALL=C sort -k2 "$scratch/held") "$scratch/listed" >"$scratch/diff"; then
  pass "the bill lists the package's $(wc -l <"$scratch/held") files, each with its SHA-256"
else
  fault "the bill's files and the package's differ:"
  sed 's/^/    /' "$scratch/diff" >&2
fi
missing_versions="$(python3 - "$scratch/deb.cdx.json" "$(dpkg-deb -f "$deb" Depends)" <<'PYTHON'
import json, subprocess, sys
bill = json.load(open(sys.argv[1], encoding="utf-8"))
listed = {c["name"]: c["version"] for c in bill["components"] if c.get("scope") == "required"}
for clause in sys.argv[2].split(","):
    names = [a.split("(")[0].strip().split(":")[0] for a in clause.split("|")]
    found = [n for n in names if n in listed]
    if not found:
        print(f"{clause.strip()}: not in the bill")
        continue
    here = subprocess.run(["dpkg-query", "-W", "-f=${Version}", found[0]], capture_output=True, text=True).stdout
    if here != listed[found[0]]:
        print(f"{found[0]}: the bill says {listed[found[0]]}, this machine has {here}")
PYTHON
)"
[ -z "$missing_versions" ] && pass "every dependency of the package is in the bill, at the version installed here" ||
  fault "dependencies: $missing_versions"

# --- A source archive's bill, and a broken one --------------------------------------

python3 - "$scratch/source.tar.xz" "$ORVANNE_ROOT" <<'PYTHON'
import sys, tarfile
with tarfile.open(sys.argv[1], "w:xz") as archive:
    for name in ("LICENSE", "README.md", "SECURITY.md"):
        archive.add(f"{sys.argv[2]}/{name}", arcname=f"orvanne-tools-1.0.0/{name}")
PYTHON
"${sbom[@]}" source "$scratch/source.tar.xz" --version 1.0.0 --commit 0123456789abcdef --url "$url" \
  --out "$scratch/source.cdx.json"
if "${validate[@]}" "$scratch/source.cdx.json" >"$scratch/valid" 2>&1 &&
   [ "$(grep -c '"type": "file"' "$scratch/source.cdx.json")" -eq 3 ] &&
   grep -q "\"content\": \"$(sha256sum "$ORVANNE_ROOT/SECURITY.md" | cut -c1-64)\"" "$scratch/source.cdx.json"; then
  pass "a source archive's bill is valid and lists its 3 files with their SHA-256"
else
  fault "a source archive's bill: $(cat "$scratch/valid")"
fi
sed 's/"content": "\([0-9a-f]\{10\}\)/"content": "not-hex-\1/' "$scratch/deb.cdx.json" >"$scratch/broken.cdx.json"
if "${validate[@]}" "$scratch/broken.cdx.json" >"$scratch/valid" 2>&1; then
  fault "a bill whose checksums are not hexadecimal passes the validator"
else
  pass "a bill whose checksums are not hexadecimal fails the validator: $(grep -m1 -o '"instancePath": "[^"]*"' "$scratch/valid")"
fi

if [ "$failures" -gt 0 ]; then
  echo "licensing_test: ❌ $failures failures" >&2
  exit 1
fi
echo "licensing_test: ✅ passed"
