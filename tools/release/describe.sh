#!/usr/bin/env bash
# Writes, on its output, the RELEASE.md of a release's folder: each file, its
# size, what it is for and how to check it, and whether it is signed.
#   bash tools/release/describe.sh <dist> <version> <commit> <authenticode: true|false> <openpgp: true|false>
# Called by tools/release.sh once every download is in <dist>, before SHA256SUMS.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 <dist> <version> <commit> <authenticode> <openpgp>" >&2; exit 2; }
dist="$1" version="$2" commit="$3" authenticode="$4" openpgp="$5"

# What each kind of file is for, by its name.
purpose() {
  case "$1" in
    *.tar.xz) echo "the source code, to build the program (README.md, \`bash tools/run.sh\`)" ;;
    *~deb12u*_amd64.deb) echo "the package for Debian 12: \`sudo apt install ./$1\`, or from the apt repository below" ;;
    *~deb13u*_amd64.deb) echo "the package for Debian 13: \`sudo apt install ./$1\`, or from the apt repository below" ;;
    *-windows-x64.exe) echo "the installer for Windows 10 and 11 (64-bit), for the user alone, no administrator rights" ;;
    *-windows-x64.zip) echo "the same program for Windows, a folder to unpack anywhere and run \`orvanne_tools.exe\` from" ;;
    *-qt-source.tar) echo "the source of the Qt libraries that the Windows files ship, which their licence (LGPL-3.0) asks to offer: Debian's \`qt6-base\` source package as \`apt-get source\` gives it, the project's patches, the configure options and the script that built it" ;;
    *.tar.xz.cdx.json) echo "the bill of materials of the source archive (CycloneDX 1.5): its files' SHA-256, the commit, the licence" ;;
    *.deb.cdx.json) echo "the bill of materials of \`${1%.cdx.json}\` (CycloneDX 1.5): its files' SHA-256, and the Debian packages it depends on at the versions it was built with" ;;
    *-windows-x64.cdx.json) echo "the bill of materials of the Windows installer and zip (CycloneDX 1.5): Qt, its bundled components, the compiler's run-time, with versions, licences and origins, and every file's SHA-256" ;;
    *) echo "part of the release" ;;
  esac
}

date="$(date -u -d "@${SOURCE_DATE_EPOCH:?}" '+%Y-%m-%d')"
cat <<EOF
# Orvanne Tools $version

A home-loan estimator, in French, for Debian 12 and 13 and for Windows. Made by
\`bash tools/release.sh\` from commit \`$commit\` ($date).

| File | Size (bytes) | What it is for |
|---|---:|---|
EOF
find "$dist" -maxdepth 1 -type f ! -name 'SHA256SUMS*' ! -name RELEASE.md -printf '%f\n' | LC_ALL=C sort |
  while read -r name; do
    printf '| `%s` | %s | %s |\n' "$name" "$(stat -c %s "$dist/$name")" "$(purpose "$name")"
  done
cat <<EOF
| \`SHA256SUMS\` | | the SHA-256 checksum of every file above and of this one |
EOF
"$openpgp" && echo '| `SHA256SUMS.asc` | | the OpenPGP signature of `SHA256SUMS` |'

cat <<'EOF'

## Checking a download

In the folder of the downloads, with `SHA256SUMS` beside them:

```sh
sha256sum --check --ignore-missing SHA256SUMS
```

Each file downloaded must say `OK`.
EOF

if "$openpgp"; then
  cat <<'EOF'

`SHA256SUMS` is signed with the publisher's OpenPGP key. With that key imported
(from the publisher's website), check the signature first:

```sh
gpg --verify SHA256SUMS.asc SHA256SUMS
```
EOF
else
  cat <<'EOF'

This release is **not signed** with OpenPGP: no `SHA256SUMS.asc`. The checksums
then only prove that a download is whole, not who published it; compare them
with those on the publisher's website.
EOF
fi

if "$authenticode"; then
  cat <<'EOF'

The Windows program, its libraries, its uninstaller and its installer are
signed with Authenticode: Windows shows the publisher's name before installing,
and the file's properties have a "Digital signatures" tab. On Debian:
`osslsigncode verify -in orvanne-tools-*-windows-x64.exe`.
EOF
else
  cat <<'EOF'

The Windows files are **not signed** with Authenticode: Windows SmartScreen
warns that the publisher is unknown ("Windows protected your PC"; "More info",
then "Run anyway" installs it). Check the checksum above first.
EOF
fi

if [ -d "$dist/apt" ]; then
  cat <<'EOF'

## The apt repository

`apt/` is a signed apt repository holding both packages, each in the suite of
its Debian release (`bookworm`, `trixie`), with the publisher's OpenPGP key as
a keyring (`apt/orvanne-tools.gpg`) and, in each suite's folder, the
`orvanne-tools.sources` that adds it to apt. Put online at the repository's
address, it lets `sudo apt update && sudo apt upgrade` bring the next versions
(README.md, "On Debian"; publishing it: docs/releasing.md).
EOF
else
  cat <<'EOF'

## The apt repository

This release has **no apt repository**: apt accepts only a signed one, and the
release was made without an OpenPGP key. Install the package for your Debian
release with `sudo apt install ./<file>.deb`; apt will not update it.
EOF
fi

cat <<'EOF'

## What is inside, and under which terms

Each download has a bill of materials (`*.cdx.json`, CycloneDX 1.5 JSON): the
components inside, with their versions, licences (SPDX expressions) and
origins, and the SHA-256 of every file it installs; for a Debian package, the
packages it depends on. The Windows files carry, beside the program, a
`THIRD-PARTY-NOTICES.txt` and a `LICENSES` folder: the notices and the full
licence texts of Qt, of what Qt bundles, and of the compiler's run-time. Qt is
used under the LGPL version 3; the exact source of the Qt they ship, with the
project's changes, is the `*-qt-source.tar` above.
EOF
# The Debian source packages that the Windows files were built from, by their bill.
for bill in "$dist"/*-windows-x64.cdx.json; do
  [ -f "$bill" ] || continue
  echo
  echo "The Windows files were built from these Debian source packages:"
  echo
  python3 - "$bill" <<'PYTHON'
import json, sys
bill = json.load(open(sys.argv[1], encoding="utf-8"))
for component in bill["components"]:
    if component["type"] == "library" and component.get("purl", "").startswith("pkg:deb/"):
        print(f"- {component['name']}: {component['description']}")
PYTHON
done

cat <<'EOF'

## Rebuilding it

The release is reproducible: `bash tools/release.sh` in a clone at that commit,
in any folder, makes the same files and the same `SHA256SUMS` (only a
signature, being made anew, differs), given the same Debian packages: Qt for
Windows, built from the source above, comes out the same on every machine.
How: docs/releasing.md in the source.
EOF
