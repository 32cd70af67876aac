#!/usr/bin/env bash
# Makes a release, every download of one version, in dist/, from the commit
# checked out (a tree with changes is refused):
#   orvanne-tools-<version>.tar.xz                 the source (git archive)
#   orvanne-tools_<version>-1~deb12u1_amd64.deb    the package for Debian 12
#   orvanne-tools_<version>-1~deb13u1_amd64.deb    the package for Debian 13
#   orvanne-tools-<version>-windows-x64.exe        the Windows installer
#   orvanne-tools-<version>-windows-x64.zip        the portable Windows folder
#   orvanne-tools-<version>-qt-source.tar          the source of the Qt that the
#                                                  Windows files ship, as built
#   *.cdx.json                                     a bill of materials for each
#                                                  download above (CycloneDX 1.5)
#   RELEASE.md                                     what each file is, how to check it
#   SHA256SUMS (and SHA256SUMS.asc when signed)    the files' checksums
#   apt/                                           with an OpenPGP key: the signed
#                                                  apt repository, to put online at
#                                                  APT_URL (CMakeLists.txt, or the
#                                                  environment's ORVANNE_APT_URL)
#
#   bash tools/release.sh [--apt-repo DIR]
#
# The apt repository (tools/release/apt_repository.sh) is kept by the publisher
# from one release to the next, in DIR: the release adds its two packages to it,
# keeps what it held, and copies what goes online to dist/apt/. Without
# --apt-repo, a new repository holds this release alone.
#
# Each package is built on its own Debian release: here when this machine runs
# it, else in a fresh minimal root of it (tools/test_on_debian.sh, as root or
# through sudo). The Windows files are built on Debian 13, with its Qt 6.8
# (docs/windows.md says why). Everything the files record of time is the
# commit's (SOURCE_DATE_EPOCH): two runs from the same commit give the same
# bytes, wherever the checkout is (tools/release/reproducible_test.sh).
#
# Signing, when keys are given (docs/releasing.md; tools/release/sign.sh):
#   ORVANNE_SIGN_CERT, ORVANNE_SIGN_KEY, ORVANNE_SIGN_PASS_FILE,
#   ORVANNE_SIGN_TIMESTAMP_URL   Authenticode: the Windows program, its
#                                libraries, the uninstaller and the installer
#   ORVANNE_GPG_KEY, ORVANNE_GPG_PASS_FILE   OpenPGP: SHA256SUMS.asc
# Without them the release is unsigned, and RELEASE.md says so.
#
# Last, the folder is checked as it will be put online (tools/release/check.sh):
# the checksums, the OpenPGP signature, and the Authenticode signatures, verified
# against the authority's certificate named by ORVANNE_SIGN_CA when it is given;
# each bill of materials validated against CycloneDX's schema.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"
sign="$ORVANNE_ROOT/tools/release/sign.sh"
dist="$ORVANNE_ROOT/dist"
steps=9

fail() { echo "❌ release: $*" >&2; exit 1; }
usage() { echo "usage: $0 [--apt-repo DIR]" >&2; exit 2; }
apt_repo=""
case "$#:${1:-}" in
  0:) ;;
  2:--apt-repo) [ -n "$2" ] || usage; mkdir -p "$2"; apt_repo="$(cd "$2" && pwd)" ;;
  *) usage ;;
esac
case "$apt_repo/" in
  "$dist"/*) fail "the apt repository cannot be kept in $dist, which each release empties" ;;
esac

cd "$ORVANNE_ROOT"
command -v git >/dev/null || fail "git is missing: a release is made from a git checkout"
changes="$(git status --porcelain --untracked-files=normal)"
[ -z "$changes" ] || fail "the checkout has changes; commit or remove them first:
$changes"
commit="$(git rev-parse HEAD)"
version="$(sed -n 's/^project(orvanne_tools VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
this_release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
case "$this_release" in
  bookworm | trixie) ;;
  *) fail "this machine runs ${this_release:-an unknown release}: a release is made on Debian 12 or 13" ;;
esac

# Signing: each kind is on when its variables are set, and refused when they are
# set only in part. Checked now rather than after the builds.
authenticode=false openpgp=false
for kind in authenticode openpgp; do
  status=0
  bash "$sign" configured "$kind" || status=$?
  case "$status" in
    0) eval "$kind=true" ;;
    1) ;;
    *) exit 1 ;;
  esac
done

if [ -n "${ORVANNE_SIGN_CA:-}" ] && { [ ! -f "$ORVANNE_SIGN_CA" ] || [ ! -r "$ORVANNE_SIGN_CA" ]; }; then
  fail "ORVANNE_SIGN_CA names $ORVANNE_SIGN_CA, which is not a readable file"
fi

echo "Orvanne Tools $version, commit $commit ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
# osslsigncode and unzip: the final check looks into the Windows files, signed or not.
# Node.js and npm: the bills' validator (tools/release/sbom_validate.sh).
packages=("${ORVANNE_PACKAGES[@]}" dpkg-dev file lintian git xz-utils osslsigncode unzip)
# reprepro: the apt repository, made when the release is signed with OpenPGP.
read -r -a node <<<"$(orvanne_node_packages)"
packages+=("${node[@]}")
"$openpgp" && packages+=(gnupg reprepro)
# The release built here needs the Windows tools when this machine is Debian 13.
[ "$this_release" = trixie ] && packages+=("${ORVANNE_WINDOWS_PACKAGES[@]}" "${ORVANNE_WINDOWS_QT_PACKAGES[@]}")
orvanne_install_missing 1 "$steps" "${packages[@]}"

rm -rf "$dist"
mkdir -p "$dist"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-release.XXXXXX")"
trap 'rm -rf "$work"' EXIT

orvanne_step 2 "$steps" "source : orvanne-tools-$version.tar.xz (git archive)"
# One thread: xz's output then depends on nothing but the input and the level.
git archive --format=tar --prefix="orvanne-tools-$version/" "$commit" |
  xz -9 --threads=1 >"$dist/orvanne-tools-$version.tar.xz"
url="$(sed -n 's/^set(ORVANNE_GITHUB_URL_DEFAULT "\(.*\)")$/\1/p' CMakeLists.txt)"
python3 tools/release/sbom.py source "$dist/orvanne-tools-$version.tar.xz" --version "$version" \
  --commit "$commit" --url "$url" --out "$dist/orvanne-tools-$version.tar.xz.cdx.json"

# Builds the given kinds (deb, windows) on a Debian release and checks each
# package with lintian there; the files land in the folder given.
build_on() {
  local suite="$1" out="$2"
  shift 2
  local commands=() kind
  for kind in "$@"; do
    commands+=("bash tools/release/build_package.sh $kind '$out'")
    [ "$kind" = deb ] && commands+=("bash tools/lintian_check.sh '$out'/orvanne-tools_*.deb")
  done
  local joined
  joined="$(printf ' && %s' "${commands[@]}")"
  joined="${joined# && }"
  if [ "$suite" = "$this_release" ]; then
    bash -c "$joined"
    return
  fi
  # A fresh root of that release: it installs there what the builds need, and
  # sees the signing keys' folders read-only.
  local binds=() file
  for file in "${ORVANNE_SIGN_CERT:-}" "${ORVANNE_SIGN_KEY:-}" "${ORVANNE_SIGN_PASS_FILE:-}" "${ORVANNE_GPG_PASS_FILE:-}"; do
    [ -n "$file" ] && binds+=("$(cd "$(dirname "$file")" && pwd)")
  done
  orvanne_require_root "bash tools/release.sh"
  # What the root's command is given, by name: its values go through sudo too.
  local passed="SOURCE_DATE_EPOCH ORVANNE_SIGN_CERT ORVANNE_SIGN_KEY ORVANNE_SIGN_PASS_FILE ORVANNE_SIGN_TIMESTAMP_URL ORVANNE_SIGN_URL"
  orvanne_as_root_env "$passed ORVANNE_WINDOWS_CACHE" env ORVANNE_DEBIAN_OUT="$out" \
    ORVANNE_DEBIAN_BIND="$(printf '%s\n' "${binds[@]}" | sort -u | paste -sd:)" \
    ORVANNE_DEBIAN_ENV="$passed" \
    bash "$ORVANNE_ROOT/tools/test_on_debian.sh" "$suite" bash -c \
      "source tools/setup.sh && orvanne_install_missing 1 1 $(packages_for "$@") && $joined"
}

# What the kinds given need on a fresh release, as words for apt.
packages_for() {
  local list=("${ORVANNE_PACKAGES[@]}" dpkg-dev file lintian) kind
  for kind in "$@"; do
    [ "$kind" = windows ] && list+=("${ORVANNE_WINDOWS_PACKAGES[@]}" "${ORVANNE_WINDOWS_QT_PACKAGES[@]}")
  done
  "$authenticode" && list+=(osslsigncode)
  printf '%s\n' "${list[@]}" | sort -u | paste -sd' '
}

# The files built on a release, as they are (each package has its release's own
# version, <version>-1~deb12u1 or ~deb13u1, and is named after it).
take() {
  cp "$1"/* "$dist/"
}

orvanne_step 3 "$steps" "paquet Debian 12$([ "$this_release" = bookworm ] || echo ' (racine Debian 12 neuve)')"
mkdir -p "$work/debian12"
build_on bookworm "$work/debian12" deb
take "$work/debian12"

orvanne_step 4 "$steps" "paquet Debian 13 et édition Windows (Qt 6.8)$([ "$this_release" = trixie ] || echo ', racine Debian 13 neuve')"
mkdir -p "$work/debian13"
build_on trixie "$work/debian13" deb windows
take "$work/debian13"

orvanne_step 5 "$steps" "dépôt apt (bookworm, trixie)"
if "$openpgp"; then
  repository="${apt_repo:-$work/apt}"
  apt_url="${ORVANNE_APT_URL:-$(sed -n 's/^set(APT_URL "\(.*\)" CACHE STRING$/\1/p' CMakeLists.txt)}"
  bash "$ORVANNE_ROOT/tools/release/apt_repository.sh" "$repository" "$apt_url" "$dist"/orvanne-tools_*.deb
  cp -R "$repository/public" "$dist/apt"
  [ -n "$apt_repo" ] || echo "Dépôt apt neuf, de cette seule version : --apt-repo DIR garde le dépôt d'une version à l'autre."
else
  echo "Pas de clé OpenPGP (ORVANNE_GPG_KEY) : pas de dépôt apt, qu'apt n'accepte que signé."
fi

orvanne_step 6 "$steps" "RELEASE.md"
bash "$ORVANNE_ROOT/tools/release/describe.sh" "$dist" "$version" "$commit" "$authenticode" "$openpgp" \
  >"$dist/RELEASE.md"

orvanne_step 7 "$steps" "SHA256SUMS"
(cd "$dist" && find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort |
   xargs -d '\n' sha256sum >SHA256SUMS)

orvanne_step 8 "$steps" "signature OpenPGP de SHA256SUMS"
if "$openpgp"; then
  bash "$sign" openpgp "$dist/SHA256SUMS"
else
  echo "Pas de clé OpenPGP (ORVANNE_GPG_KEY) : SHA256SUMS n'est pas signé."
fi

orvanne_step 9 "$steps" "vérification de la publication"
bash "$ORVANNE_ROOT/tools/release/check.sh" "$dist" ${ORVANNE_SIGN_CA:+--ca "$ORVANNE_SIGN_CA"}

echo
echo "✅ Orvanne Tools $version : $dist"
(cd "$dist" && find . -maxdepth 1 -type f -printf '%s %f\n' | LC_ALL=C sort -k2 | awk '{ printf "   %10s  %s\n", $1, $2 }')
[ ! -d "$dist/apt" ] || printf '   %10s  apt/ (%s files)\n' "" "$(find "$dist/apt" -type f | wc -l)"
