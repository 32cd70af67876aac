#!/usr/bin/env bash
# Checks a release's folder as it will be put online, as a user who downloads it
# would, and more:
#
#   bash tools/release/check.sh <dist> [--ca FILE]
#
# - SHA256SUMS lists every file of the folder (SHA256SUMS.asc aside), each once,
#   by a plain name, and nothing else; every checksum matches;
# - SHA256SUMS.asc, when there is one, is a good signature of SHA256SUMS (gpg,
#   with the keyring of GNUPGHOME);
# - the Windows installer and every program and library in the Windows zip:
#   with --ca, each carries an Authenticode signature that verifies against
#   that authority's certificate; without it, the signatures' chains are not
#   checked (a commercial authority's root is in Windows' store, rarely in
#   Debian's), but the files must be all signed or all unsigned, never a mix;
# - RELEASE.md is there, and says of each kind of signature what the files
#   show: signed when they are, "not signed" when they are not;
# - every download (the source archive, each .deb, the Windows installer and
#   zip) has its bill of materials, <download>.cdx.json (the Windows files one
#   together); each bill is valid CycloneDX (tools/release/sbom_validate.sh) and
#   names its downloads with their SHA-256;
# - apt/, the signed apt repository, when there is one (tools/release.sh with an
#   OpenPGP key): each suite's InRelease and Release.gpg verify with the keyring
#   it publishes (gpgv, as apt checks them), its index matches them, and it
#   offers this release's package for that Debian release, the same bytes as
#   the .deb beside it. With an OpenPGP key, RELEASE.md says why there is none.
#
# Every check runs, and each failure is told. Exit status: 0 the release is
# whole; 1 a check failed or a tool is missing; 2 a wrong command line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sign="$here/sign.sh"

usage() { echo "usage: $0 <dist> [--ca FILE]" >&2; exit 2; }
[ $# -eq 1 ] || [ $# -eq 3 ] || usage
dist="$1"
ca=""
if [ $# -eq 3 ]; then
  [ "$2" = --ca ] || usage
  ca="$3"
  [ -f "$ca" ] && [ -r "$ca" ] || { echo "check: $ca is not a readable file" >&2; exit 2; }
fi
[ -d "$dist" ] || { echo "check: $dist is not a folder" >&2; exit 2; }

failures=0
ok() { echo "check: ✓ $*"; }
bad() { echo "check: ✗ $*" >&2; failures=$((failures + 1)); }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-check.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# --- The checksums ------------------------------------------------------------

sums="$dist/SHA256SUMS"
if [ ! -f "$sums" ]; then
  bad "no SHA256SUMS in $dist"
else
  # Each line is 64 hexadecimal digits, two spaces and a name without a slash,
  # so that sha256sum reads nothing outside the folder.
  if grep -qvE '^[0-9a-f]{64}  [^/]+$' "$sums"; then
    bad "SHA256SUMS has lines that are not a checksum and a file name of the folder:
$(grep -vE '^[0-9a-f]{64}  [^/]+$' "$sums" | head -n 5)"
  else
    listed="$(cut -c67- "$sums" | LC_ALL=C sort)"
    present="$(find "$dist" -maxdepth 1 -type f ! -name SHA256SUMS ! -name SHA256SUMS.asc -printf '%f\n' | LC_ALL=C sort)"
    twice="$(uniq -d <<<"$listed")"
    missing="$(LC_ALL=C comm -23 <(uniq <<<"$listed") <(echo "$present"))"
    unlisted="$(LC_ALL=C comm -13 <(uniq <<<"$listed") <(echo "$present"))"
    [ -z "$twice" ] || bad "SHA256SUMS lists these files more than once: $twice"
    [ -z "$missing" ] || bad "SHA256SUMS lists files that are not in the folder: $missing"
    [ -z "$unlisted" ] || bad "files of the folder that SHA256SUMS does not list: $unlisted"
    if (cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) >"$scratch/sums" 2>&1; then
      ok "SHA256SUMS: $(wc -l <"$sums") files, every checksum matches"
    else
      bad "checksums that do not match:
$(sed 's/^/    /' "$scratch/sums")"
    fi
  fi
fi

# --- What RELEASE.md says ------------------------------------------------------

# Succeeds when RELEASE.md says that the kind of signature given (Authenticode,
# OpenPGP) was not made: tools/release/describe.sh writes "**not signed** with <kind>".
said_unsigned() {
  grep -qF "**not signed** with $1" "$dist/RELEASE.md" 2>/dev/null
}

# said_matches KIND SIGNED(true|false): RELEASE.md says of KIND what the files show.
said_matches() {
  if [ ! -f "$dist/RELEASE.md" ]; then
    return 0
  elif "$2" && said_unsigned "$1"; then
    bad "RELEASE.md says the release is not signed with $1, but it is"
  elif ! "$2" && ! said_unsigned "$1"; then
    bad "RELEASE.md says the release is signed with $1, but it is not"
  fi
}

[ -f "$dist/RELEASE.md" ] || bad "no RELEASE.md in $dist"

# --- The OpenPGP signature ----------------------------------------------------

said_matches OpenPGP "$([ -f "$sums.asc" ] && echo true || echo false)"
if [ -f "$sums.asc" ]; then
  if bash "$sign" verify-openpgp "$sums" >"$scratch/openpgp" 2>&1; then
    ok "SHA256SUMS.asc: a good OpenPGP signature of SHA256SUMS"
  else
    bad "SHA256SUMS.asc does not verify:
$(sed 's/^/    /' "$scratch/openpgp")"
  fi
else
  ok "no SHA256SUMS.asc: the checksums are not signed"
fi

# --- Authenticode -------------------------------------------------------------

# The Windows programs and libraries as a user gets them: the installer, and
# what the zip unpacks to.
binaries=()
for file in "$dist"/*-windows-x64.exe; do
  [ -f "$file" ] && binaries+=("$file")
done
for zip in "$dist"/*-windows-x64.zip; do
  [ -f "$zip" ] || continue
  into="$scratch/$(basename "$zip")"
  mkdir -p "$into"
  if ! unzip -q "$zip" -d "$into" 2>"$scratch/unzip"; then
    bad "$(basename "$zip") does not unpack: $(head -n 3 "$scratch/unzip")"
    continue
  fi
  mapfile -t -O "${#binaries[@]}" binaries < <(find "$into" -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort)
done

# The name of a binary as the user sees it: the zip's, then the path in it.
shown() {
  local name="${1#"$scratch/"}"
  [ "$name" = "$1" ] && name="$(basename "$1")"
  echo "$name"
}

if [ "${#binaries[@]}" -eq 0 ]; then
  ok "no Windows file in the release"
elif ! command -v osslsigncode >/dev/null 2>&1; then
  bad "osslsigncode is missing, to read the Windows files' signatures (Debian package osslsigncode)"
else
  signed=() unsigned=()
  for file in "${binaries[@]}"; do
    if osslsigncode extract-signature -in "$file" -out "$scratch/signature" >/dev/null 2>&1; then
      signed+=("$file")
    else
      unsigned+=("$(shown "$file")")
    fi
    rm -f "$scratch/signature"
  done
  said_matches Authenticode "$([ "${#signed[@]}" -gt 0 ] && echo true || echo false)"
  if [ "${#signed[@]}" -gt 0 ] && [ "${#unsigned[@]}" -gt 0 ]; then
    bad "Authenticode: ${#signed[@]} Windows files are signed, ${#unsigned[@]} are not: ${unsigned[*]}"
  elif [ "${#signed[@]}" -eq 0 ]; then
    ok "Authenticode: none of the ${#unsigned[@]} Windows files is signed"
  elif [ -z "$ca" ]; then
    ok "Authenticode: all ${#signed[@]} Windows files carry a signature (not verified: give --ca the authority's certificate)"
  else
    unverified=()
    for file in "${signed[@]}"; do
      bash "$sign" verify-authenticode "$ca" "$file" >/dev/null 2>&1 || unverified+=("$(shown "$file")")
    done
    if [ "${#unverified[@]}" -eq 0 ]; then
      ok "Authenticode: all ${#signed[@]} Windows files (the installer, the zip's programs and libraries) verify against $ca"
    else
      bad "Authenticode: ${#unverified[@]} of ${#signed[@]} Windows files do not verify against $ca: ${unverified[*]}"
    fi
  fi
fi

# --- The bills of materials -------------------------------------------------------

bills=()
for file in "$dist"/*; do
  name="$(basename "$file")"
  case "$name" in
    *.tar.xz | *.deb) bill="$file.cdx.json" ;;
    *-windows-x64.exe | *-windows-x64.zip) bill="${file%.*}.cdx.json" ;;
    *.cdx.json) bills+=("$file"); continue ;;
    *) continue ;;
  esac
  [ -f "$bill" ] || bad "$name has no bill of materials ($(basename "$bill"))"
done
if [ "${#bills[@]}" -gt 0 ]; then
  if bash "$here/sbom_validate.sh" "${bills[@]}" >"$scratch/bills" 2>&1; then
    ok "${#bills[@]} bills of materials, each valid CycloneDX"
  else
    bad "bills of materials that are not valid CycloneDX:
$(grep -v '✓' "$scratch/bills" | head -n 40 | sed 's/^/    /')"
  fi
  # Each bill names the downloads it describes, with their checksums.
  for bill in "${bills[@]}"; do
    python3 - "$bill" "$dist" >"$scratch/named" 2>&1 <<'PYTHON' || bad "$(basename "$bill"): $(cat "$scratch/named")"
import hashlib, json, os, sys
bill, dist = sys.argv[1], sys.argv[2]
references = [r for r in json.load(open(bill, encoding="utf-8"))["metadata"]["component"].get("externalReferences", [])
              if r["type"] == "distribution"]
if not references:
    sys.exit("names no download")
for reference in references:
    path = os.path.join(dist, reference["url"])
    if "/" in reference["url"] or not os.path.isfile(path):
        sys.exit(f"names {reference['url']}, which is not a file of the release")
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
    if reference["hashes"][0]["content"] != digest:
        sys.exit(f"gives {reference['url']} another SHA-256 than the file's")
PYTHON
  done
fi

# --- The apt repository -------------------------------------------------------------

apt="$dist/apt"
if [ -d "$apt" ]; then
  keyring="$apt/orvanne-tools.gpg"
  [ -f "$keyring" ] || bad "apt/: no keyring orvanne-tools.gpg"
  for deb in "$dist"/*.deb; do
    [ -f "$deb" ] || continue
    version="$(dpkg-deb --field "$deb" Version)"
    case "$version" in
      *~deb12u*) suite=bookworm ;;
      *~deb13u*) suite=trixie ;;
      *) bad "$(basename "$deb"): version $version names no Debian release"; continue ;;
    esac
    release="$apt/dists/$suite"
    if ! gpgv --keyring "$keyring" "$release/InRelease" >"$scratch/gpgv" 2>&1 ||
       ! gpgv --keyring "$keyring" "$release/Release.gpg" "$release/Release" >>"$scratch/gpgv" 2>&1; then
      bad "apt/dists/$suite: the signatures do not verify with apt/orvanne-tools.gpg:
$(sed 's/^/    /' "$scratch/gpgv")"
      continue
    fi
    # The index as InRelease vouches for it, and the package as the index does.
    python3 - "$release" "$apt" "$deb" >"$scratch/apt" 2>&1 <<'PYTHON' && ok "apt/dists/$suite: signed, offers $(basename "$deb")" || bad "apt/dists/$suite: $(cat "$scratch/apt")"
import hashlib, os, re, subprocess, sys
release, apt, deb = sys.argv[1:]
signed = subprocess.run(["gpgv", "--keyring", os.path.join(apt, "orvanne-tools.gpg"), "--output", "-",
                         os.path.join(release, "InRelease")], capture_output=True, check=True).stdout.decode()
if open(os.path.join(release, "Release"), encoding="utf-8").read() != signed:
    sys.exit("Release is not the text that InRelease signs")
sums = dict()
for line in signed.split("SHA256:\n", 1)[1].splitlines():
    if not line.startswith(" "):
        break
    digest, _, name = line.split()
    sums[name] = digest
index = os.path.join(release, "main/binary-amd64/Packages")
data = open(index, "rb").read()
if sums.get("main/binary-amd64/Packages") != hashlib.sha256(data).hexdigest():
    sys.exit("its Packages index is not the one InRelease names")
wanted = hashlib.sha256(open(deb, "rb").read()).hexdigest()
for stanza in data.decode().split("\n\n"):
    fields = dict(re.findall(r"^([A-Za-z0-9-]+): (.*)$", stanza, re.M))
    if fields.get("SHA256") == wanted:
        pooled = os.path.join(apt, fields["Filename"])
        if not os.path.isfile(pooled) or hashlib.sha256(open(pooled, "rb").read()).hexdigest() != wanted:
            sys.exit(f"{fields['Filename']} is not the package it lists")
        sys.exit(0)
sys.exit(f"its index does not offer {os.path.basename(deb)}")
PYTHON
  done
elif [ -f "$dist/RELEASE.md" ] && ! grep -q 'no apt repository' "$dist/RELEASE.md"; then
  bad "no apt/ repository, and RELEASE.md does not say why"
fi

if [ "$failures" -gt 0 ]; then
  echo "check: ❌ $dist: $failures checks failed" >&2
  exit 1
fi
echo "check: ✅ $dist is whole"
