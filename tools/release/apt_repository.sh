#!/usr/bin/env bash
# Adds a release's Debian packages to the project's apt repository, signed with
# the release's OpenPGP key, and writes what a user adds to apt to use it:
#
#   bash tools/release/apt_repository.sh <repository folder> <base address> <package.deb>...
#
# The repository folder is the publisher's, kept from one release to the next
# (tools/release.sh --apt-repo): reprepro's own books in conf/ and db/, and what
# is put online, at the base address, in public/:
#   public/dists/bookworm/, public/dists/trixie/   the suites, for Debian 12 and 13,
#       each with InRelease and Release.gpg, and the orvanne-tools.sources that
#       adds it to apt (deb822, Signed-By the keyring below)
#   public/pool/                                   the packages
#   public/orvanne-tools.gpg                       the public key, a binary keyring
#
# Each package goes to the suite of the Debian release its version names
# (1.0.0-1~deb12u1: bookworm). What the repository held stays: each suite's index
# lists the newest version, as Debian's own suites do, and the files of the older
# ones stay in the pool for whoever still has an index naming them. A version
# already published is taken again only with the same bytes; other bytes are
# refused, and so is a key other than the one the repository was signed with.
#
# The key is the release's OpenPGP key (ORVANNE_GPG_KEY, ORVANNE_GPG_PASS_FILE,
# in the keyring of GNUPGHOME; tools/release/sign.sh): without it nothing is made.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
sign="$ORVANNE_ROOT/tools/release/sign.sh"

fail() { echo "❌ dépôt apt : $*" >&2; exit 1; }
[ $# -ge 3 ] || { echo "usage: $0 <repository folder> <base address> <package.deb>..." >&2; exit 2; }
mkdir -p "$1"
repository="$(cd "$1" && pwd)"
address="$2"
shift 2
[[ "$address" =~ ^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$ && "$address" != */ ]] ||
  fail "l'adresse du dépôt doit être une adresse http(s) sans / final : $address"
command -v reprepro >/dev/null || fail "reprepro manque (sudo apt install reprepro)"
bash "$sign" configured openpgp >/dev/null 2>&1 ||
  { bash "$sign" configured openpgp || true; fail "il faut la clé OpenPGP de la publication (ORVANNE_GPG_KEY)"; }

# The suites, by the Debian release each package's version was built for.
suite_of() {
  case "$1" in
    *~deb12u[0-9]*) echo bookworm ;;
    *~deb13u[0-9]*) echo trixie ;;
    *) return 1 ;;
  esac
}
declare -A suites=([bookworm]=12 [trixie]=13)
packages=()
for deb in "$@"; do
  [ -f "$deb" ] || fail "pas de paquet $deb"
  name="$(dpkg-deb --field "$deb" Package)"
  version="$(dpkg-deb --field "$deb" Version)"
  [ "$name" = orvanne-tools ] || fail "$deb n'est pas le paquet orvanne-tools ($name)"
  suite_of "$version" >/dev/null ||
    fail "$deb : la version $version ne dit pas pour quelle version de Debian il est construit (~deb12u1, ~deb13u1)"
  packages+=("$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")")
done

# The key: the one the repository was signed with so far, if any. Users' apt
# trusts that one alone; another would make every update fail for them.
public="$repository/public"
mkdir -p "$repository/conf" "$public"
keyring="$public/orvanne-tools.gpg"
fingerprint_of() {
  gpg --batch --with-colons --show-keys -- "$1" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}
exported="$(mktemp "$repository/conf/key.XXXXXX")"
trap 'rm -f "$exported"' EXIT
gpg --batch --yes --export --export-options export-minimal --output "$exported" -- "$ORVANNE_GPG_KEY"
new_fingerprint="$(fingerprint_of "$exported")"
[ -n "$new_fingerprint" ] || fail "gpg n'a pas pu exporter la clé publique de $ORVANNE_GPG_KEY"
if [ -f "$keyring" ]; then
  old_fingerprint="$(fingerprint_of "$keyring")"
  [ "$old_fingerprint" = "$new_fingerprint" ] ||
    fail "le dépôt $repository est signé avec la clé $old_fingerprint ; cette publication a la clé $new_fingerprint. Les utilisateurs n'ont que la première : signez avec elle, ou publiez un nouveau dépôt."
fi
chmod 644 "$exported"
mv -f "$exported" "$keyring"

# reprepro's settings, written anew each time from what this script says.
hook="$repository/conf/sign"
printf '#!/bin/sh\n# reprepro signs each suite through the release'\''s signing script.\nexec bash %q apt-release "$@"\n' \
  "$sign" >"$hook"
chmod 755 "$hook"
{
  for suite in bookworm trixie; do
    cat <<EOF
Origin: Orvanne
Label: Orvanne Tools
Codename: $suite
Suite: $suite
Architectures: amd64
Components: main
Description: Orvanne Tools pour Debian ${suites[$suite]}
SignWith: ! $hook

EOF
  done
} >"$repository/conf/distributions"
reprepro_in() { reprepro --silent --basedir "$repository" --outdir "$public" --keepunreferencedfiles "$@"; }

for deb in "${packages[@]}"; do
  version="$(dpkg-deb --field "$deb" Version)"
  suite="$(suite_of "$version")"
  # The same version already in the pool: the same bytes or nothing.
  pooled="$public/pool/main/o/orvanne-tools/$(basename "$deb")"
  if [ -f "$pooled" ] && ! cmp -s "$pooled" "$deb"; then
    fail "$(basename "$deb") est déjà publié, avec d'autres octets : une version publiée ne change plus ; montez la version."
  fi
  log="$(reprepro_in includedeb "$suite" "$deb" 2>&1)" || { printf '%s\n' "$log" >&2; fail "reprepro n'a pas pu ajouter $(basename "$deb") à $suite"; }
  [ -z "$log" ] || printf '%s\n' "$log"
  echo "dépôt apt : $suite ← $(basename "$deb")"
done
# Every suite signed and its indexes written, those that received nothing too.
reprepro_in export

# What a user adds to apt, one for each suite: the docs fetch the one of the
# machine's release.
for suite in bookworm trixie; do
  cat >"$public/dists/$suite/orvanne-tools.sources" <<EOF
Types: deb
URIs: $address
Suites: $suite
Components: main
Architectures: amd64
Signed-By: /etc/apt/keyrings/orvanne-tools.gpg
EOF
done
for suite in bookworm trixie; do
  listed="$(reprepro_in --list-format '${version}' list "$suite" orvanne-tools)"
  echo "dépôt apt : $suite : orvanne-tools ${listed:-(aucun paquet)}"
done
