#!/usr/bin/env bash
# The apt repository of a release as Debian users meet it, with apt as the
# client and a real HTTP server, in fresh Debian 12 and 13 roots:
#
#   bash tools/release/apt_test.sh          (as root, or through sudo)
#
#  1. what the test needs here;
#  2. the packages of this commit for Debian 12 and 13, and those of a second
#     version, 1.0.1 after 1.0.0: a copy of the commit with the version's last
#     number raised (each built
#     on its own release: here when this machine runs it, else in a fresh root
#     of it, tools/test_on_debian.sh);
#  3. a repository (tools/release/apt_repository.sh) signed with a throwaway
#     OpenPGP key, holding the first version, served over HTTP on 127.0.0.1;
#  4. in a fresh minimal root of each release (with wget, which a Debian
#     desktop has): the README's lines for Debian
#     users, as they stand but for the repository's address (and sudo, the root
#     being root), add the repository and install the program, which then starts;
#  5. the second version added to the same repository: the README's upgrade line
#     brings it, and it starts;
#  6. apt refuses the repository signed with another key, and a package whose
#     bytes were changed on the server: nothing installed changes;
#  7. the Debian 12 root moved to Debian 13, Debian's sources and the
#     repository's suite both, then fully upgraded: the program is the Debian 13
#     build, and it starts on Debian 13's Qt.
# A started program is the installed launcher under Qt's offscreen platform: it
# must still run after some seconds, its window module and Qt Widgets loaded
# (read from its memory map), and it is then ended.
#
# Everything lives in build-apt-test/ of the checkout, emptied at the start and
# at the end, whatever happens: the server and every process in the roots ended,
# everything mounted unmounted. Time: docs/figures.md.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

# This version, and the next one that the test publishes over it (its last
# number raised: 1.0.0, then 1.0.1).
version="$(sed -n 's/^project(orvanne_tools VERSION \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$ORVANNE_ROOT/CMakeLists.txt")"
[ -n "$version" ] || { echo "apt_test: no version in CMakeLists.txt's project()" >&2; exit 1; }
next="${version%.*}.$((${version##*.} + 1))"

say() { echo "apt_test: $*"; }
fail() { echo "❌ apt_test: $*" >&2; exit 1; }

# Inside a root or here: builds this commit's package and the next version's
# copy's into <out>/<version> and <out>/<next>.
build_packages() {
  local out="$1" commit copy
  commit="$(git -C "$ORVANNE_ROOT" rev-parse HEAD)"
  export SOURCE_DATE_EPOCH ORVANNE_COMMIT="$commit"
  SOURCE_DATE_EPOCH="$(git -C "$ORVANNE_ROOT" log -1 --format=%ct)"
  bash "$ORVANNE_ROOT/tools/release/build_package.sh" deb "$out/$version" >/dev/null
  # The next version, as its publisher would make it: the version raised, and
  # the packaging's entry for it, a day later.
  copy="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-$next.XXXXXX")"
  git -C "$ORVANNE_ROOT" archive HEAD | tar -x -C "$copy"
  sed -i "s/^project(orvanne_tools VERSION $version /project(orvanne_tools VERSION $next /" "$copy/CMakeLists.txt"
  grep -q "^project(orvanne_tools VERSION $next " "$copy/CMakeLists.txt" || fail "the copy's version was not raised"
  SOURCE_DATE_EPOCH=$((SOURCE_DATE_EPOCH + 86400))
  { printf 'orvanne-tools (%s-1) stable; urgency=medium\n\n  * Version %s.\n\n' "$next" "$next"
    printf ' -- Orvanne <contact@orvanne.example>  %s\n\n' "$(date -u -R -d "@$SOURCE_DATE_EPOCH")"
    cat "$copy/packaging/changelog.Debian"
  } >"$copy/packaging/changelog.Debian.new"
  mv "$copy/packaging/changelog.Debian.new" "$copy/packaging/changelog.Debian"
  bash "$copy/tools/release/build_package.sh" deb "$out/$next" >/dev/null
  rm -rf "$copy"
  ls "$out"/1.0.*/*.deb
}
if [ "${1:-}" = --build-packages ]; then
  build_packages "$2"
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  orvanne_require_root "bash tools/release/apt_test.sh"
  orvanne_as_root_env "ORVANNE_APT_TEST_PACKAGES ORVANNE_APT_LOCK_WAIT" bash "${BASH_SOURCE[0]}"
  exit
fi
this_release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
case "$this_release" in
  bookworm | trixie) ;;
  *) fail "this machine runs ${this_release:-an unknown release}: the test runs on Debian 12 or 13" ;;
esac
started=$SECONDS
orvanne_install_missing 1 7 "${ORVANNE_PACKAGES[@]}" dpkg-dev file git gnupg reprepro mmdebstrap

source "$ORVANNE_ROOT/tools/mounts.sh"
work="$ORVANNE_ROOT/build-apt-test"
server=""
clean_up() {
  local status=$? proc link
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  # Whatever still runs inside a root (a program started), and gpg's agent.
  orvanne_end_processes_in "$work" apt_test
  [ ! -d "$work/gnupg" ] || GNUPGHOME="$work/gnupg" gpgconf --kill all 2>/dev/null || true
  if [ -d "$work" ]; then
    orvanne_unmount_under "$work" || status=1
    orvanne_remove_unmounted "$work" || status=1
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM
orvanne_unmount_under "$work" || fail "mounts remain under $work; unmount them first"
orvanne_remove_unmounted "$work" || exit 1
mkdir -p "$work"

# --- 2. The packages of two versions, each release's on that release ------------
# ORVANNE_APT_TEST_PACKAGES names a folder that keeps them from one run to the
# next, for the same commit: what it lacks is built into it.
packages="${ORVANNE_APT_TEST_PACKAGES:-$work/packages}"
mkdir -p "$packages"
packages="$(cd "$packages" && pwd)"
orvanne_step 2 7 "paquets $version et $next pour Debian 12 et 13"
declare -A number=([bookworm]=12 [trixie]=13)
for suite in bookworm trixie; do
  if compgen -G "$packages/$version/*~deb${number[$suite]}u1_amd64.deb" >/dev/null &&
     compgen -G "$packages/$next/*~deb${number[$suite]}u1_amd64.deb" >/dev/null; then
    say "paquets pour Debian ${number[$suite]} repris de $packages"
  elif [ "$suite" = "$this_release" ]; then
    build_packages "$packages"
  else
    ORVANNE_DEBIAN_OUT="$packages" bash "$ORVANNE_ROOT/tools/test_on_debian.sh" "$suite" bash -c \
      "source tools/setup.sh && orvanne_install_missing 1 1 ${ORVANNE_PACKAGES[*]} dpkg-dev file git &&
       bash tools/release/apt_test.sh --build-packages '$packages'"
  fi
done
package() { # package <version> <debian number>
  local made=("$packages/$1/orvanne-tools_$1-1~deb$2u1_amd64.deb")
  [ -f "${made[0]}" ] || fail "no package $(basename "${made[0]}")"
  echo "${made[0]}"
}

# --- 3. The repository, signed, served ------------------------------------------
orvanne_step 3 7 "dépôt signé avec une clé jetable, servi en HTTP"
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
echo "passphrase of the test repository" >"$work/pass"
gpg --batch --quiet --pinentry-mode loopback --passphrase-file "$work/pass" \
  --quick-gen-key "Orvanne Tools test repository <apt@orvanne.example>" rsa3072 sign 2d 2>/dev/null
gpg --batch --quiet --passphrase '' --quick-gen-key "Someone else <other@orvanne.example>" rsa3072 sign 2d 2>/dev/null
fingerprint() { gpg --batch --with-colons --list-secret-keys -- "$1" | awk -F: '$1 == "fpr" { print $10; exit }'; }
publisher="$(fingerprint apt@orvanne.example)"
other="$(fingerprint other@orvanne.example)"
export ORVANNE_GPG_KEY="$publisher" ORVANNE_GPG_PASS_FILE="$work/pass"

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
address="http://127.0.0.1:$port/orvanne"
mkdir "$work/served"
python3 -m http.server --bind 127.0.0.1 --directory "$work/served" "$port" >"$work/server.log" 2>&1 &
server=$!
repository="$work/repository"
publish() { bash "$ORVANNE_ROOT/tools/release/apt_repository.sh" "$repository" "$address" "$@" | sed 's/^/    /'; }
publish "$(package "$version" 12)" "$(package "$version" 13)"
ln -s "$repository/public" "$work/served/orvanne"
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('$address/orvanne-tools.gpg')" 2>/dev/null && break
  sleep 0.2
done
say "dépôt servi à $address"

# --- The roots ----------------------------------------------------------------------
make_root() {
  local suite="$1" root="$work/$1"
  mmdebstrap --quiet --variant=minbase --include=ca-certificates,wget "$suite" "$root"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" /usr/sbin/update-ca-certificates >/dev/null
  fi
  # What the README's lines leave to the user, answered: yes, and the
  # configuration files kept as they are.
  printf 'APT::Get::Assume-Yes "true";\nDpkg::Options { "--force-confdef"; "--force-confold"; };\n' \
    >"$root/etc/apt/apt.conf.d/90orvanne-test"
  mount --bind "$root" "$root"
  mount --make-private "$root"
  for dir in proc dev; do
    mount --rbind "/$dir" "$root/$dir"
    mount --make-rslave "$root/$dir"
  done
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
}
in_root() {
  local suite="$1"
  shift
  chroot "$work/$suite" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
installed() { in_root "$1" dpkg-query -W -f='${Version}' orvanne-tools 2>/dev/null; }

# The README's lines for Debian users, as the root runs them: its own address,
# no sudo. Line 1 adds the repository, 2 installs, 3 upgrades.
readme_line() {
  local default
  default="$(sed -n 's/^set(APT_URL "\(.*\)" CACHE STRING$/\1/p' "$ORVANNE_ROOT/CMakeLists.txt")"
  sed -n '/^<!-- apt: -->$/,/^```$/p' "$ORVANNE_ROOT/README.md" | grep '^sudo ' | sed -n "${1}p" |
    sed -e "s|$default|$address|g" -e 's/^sudo //' -e 's/&& sudo /\&\& /g'
}
for n in 1 2 3; do [ -n "$(readme_line "$n")" ] || fail "README.md has no line $n for Debian users after <!-- apt: -->"; done

# Starts the installed program, headless; prints the Qt Widgets it loaded.
starts() {
  local suite="$1" pid maps="" qt _
  # chroot and env each become the program: its process is the one started here.
  chroot "$work/$suite" /usr/bin/env -i HOME=/root LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    PATH=/usr/local/bin:/usr/bin:/bin orvanne_tools >"$work/program.log" 2>&1 &
  pid=$!
  for _ in $(seq 60); do
    maps="$(cat "/proc/$pid/maps" 2>/dev/null)" || break
    grep -q 'orvanne_window\.so' <<<"$maps" && grep -q 'libQt6Widgets\.so' <<<"$maps" && break
    sleep 0.25
  done
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    fail "Debian $suite: the program ended at once: $(cat "$work/program.log")"
  fi
  qt="$(grep -o 'libQt6Widgets\.so\.[0-9.]*' <<<"$maps" | head -n 1)"
  grep -q 'orvanne_window\.so' <<<"$maps" || fail "Debian $suite: the program runs without its window module"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ -n "$qt" ] || fail "Debian $suite: the program runs without Qt Widgets"
  echo "${qt#libQt6Widgets.so.}"
}

# --- 4. Installed as the README says ----------------------------------------------
# Runs README line <n> in the root of <suite>, which must then have <version> of
# the program installed, for that release, and the program must start.
readme_brings() {
  local suite="$1" n="$2" version="$3-1~deb${number[$1]}u1" qt
  in_root "$suite" bash -c "$(readme_line "$n")" >"$work/apt.log" 2>&1 ||
    { tail -n 30 "$work/apt.log" >&2; fail "Debian $suite: the README's line $n failed"; }
  [ "$(installed "$suite")" = "$version" ] ||
    fail "Debian $suite: after the README's line $n, $(installed "$suite") is installed, not $version"
  qt="$(starts "$suite")"
  say "Debian $suite : ligne $n du README : $version installé ; le programme démarre sur Qt $qt"
}

orvanne_step 4 7 "installation depuis le dépôt, comme le README le dit, dans des racines Debian 12 et 13 neuves"
for suite in bookworm trixie; do
  make_root "$suite"
  in_root "$suite" bash -c "$(readme_line 1)" || fail "Debian $suite: the README's line adding the repository failed"
  readme_brings "$suite" 2 "$version"
done

# --- 5. The next version, through the same repository -----------------------------
orvanne_step 5 7 "$next ajoutée au même dépôt : la ligne de mise à jour du README l'apporte"
publish "$(package "$next" 12)" "$(package "$next" 13)"
for suite in bookworm trixie; do
  readme_brings "$suite" 3 "$next"
done

# --- 6. What apt refuses -------------------------------------------------------------
orvanne_step 6 7 "apt refuse un dépôt signé d'une autre clé, et un paquet changé"
# The repository, its indexes re-signed with another key.
cp -R "$repository/public" "$work/served/other-key"
for suite in bookworm trixie; do
  release="$work/served/other-key/dists/$suite"
  ORVANNE_GPG_KEY="$other" ORVANNE_GPG_PASS_FILE="" \
    bash "$ORVANNE_ROOT/tools/release/sign.sh" apt-release "$release/Release" "$release/InRelease" "$release/Release.gpg"
done
# The repository, one byte of each package changed, its size kept.
cp -R "$repository/public" "$work/served/changed"
for deb in "$work/served/changed"/pool/main/o/orvanne-tools/*.deb; do
  offset=$(($(stat -c %s "$deb") / 2))
  byte="$(od -An -tu1 -j "$offset" -N1 "$deb" | tr -d ' ')"
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$deb" bs=1 seek="$offset" conv=notrunc status=none
done
sources=/etc/apt/sources.list.d/orvanne-tools.sources
for suite in bookworm trixie; do
  cp "$work/$suite$sources" "$work/$suite.sources"
  sed -i "s|^URIs: .*|URIs: http://127.0.0.1:$port/other-key|" "$work/$suite$sources"
  if in_root "$suite" apt-get update >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "Debian $suite: apt took the repository signed with another key"
  fi
  # Debian 12's apt says NO_PUBKEY and the key's long id; Debian 13's, through
  # sqv, that the key is missing, by its fingerprint.
  grep -qi "${other: -16}" "$work/apt.log" ||
    { cat "$work/apt.log" >&2; fail "Debian $suite: apt did not name the key it lacks, ${other}"; }
  say "Debian $suite : dépôt signé d'une autre clé refusé ($(grep -io "[^ ]*${other: -16}" "$work/apt.log" | head -n 1))"

  sed -i "s|^URIs: .*|URIs: http://127.0.0.1:$port/changed|" "$work/$suite$sources"
  in_root "$suite" apt-get update >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "Debian $suite: apt refused the indexes of the changed repository, which are whole"; }
  in_root "$suite" apt-get clean
  if in_root "$suite" apt-get install --reinstall orvanne-tools >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "Debian $suite: apt installed a changed package"
  fi
  grep -qi "hash sum mismatch" "$work/apt.log" ||
    { cat "$work/apt.log" >&2; fail "Debian $suite: apt did not say that the package's checksum is wrong"; }
  in_root "$suite" dpkg --verify orvanne-tools || fail "Debian $suite: the installed files changed"
  [ "$(installed "$suite")" = "$next-1~deb${number[$suite]}u1" ] || fail "Debian $suite: the installed version changed"
  say "Debian $suite : paquet changé refusé (Hash Sum mismatch), l'installé intact"
  cp "$work/$suite.sources" "$work/$suite$sources"
  in_root "$suite" apt-get update >/dev/null
done

# --- 7. Debian 12 moved to Debian 13 --------------------------------------------------
orvanne_step 7 7 "racine Debian 12 passée à Debian 13 : le programme devient la version construite pour Debian 13"
# The Debian 13 root has served.
orvanne_unmount_under "$work/trixie" && rm -rf --one-file-system "$work/trixie"
root="$work/bookworm"
for file in "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d"/*; do
  [ -f "$file" ] && sed -i 's/\bbookworm\b/trixie/g' "$file"
done
grep -q '^Suites: trixie$' "$root$sources" || fail "the repository's suite was not moved"
upgrade_start=$SECONDS
in_root bookworm bash -c 'apt-get update && apt-get upgrade --without-new-pkgs && apt-get full-upgrade' \
  >"$work/apt.log" 2>&1 || { tail -n 40 "$work/apt.log" >&2; fail "Debian 12 → 13: the upgrade failed"; }
[ "$(. "$root/etc/os-release" && echo "$VERSION_CODENAME")" = trixie ] || fail "the root is not Debian 13 after the upgrade"
[ "$(installed bookworm)" = "$next-1~deb13u1" ] ||
  fail "Debian 12 → 13: the program is $(installed bookworm), not the Debian 13 build $next-1~deb13u1"
qt="$(starts bookworm)"
qt_13="$(in_root bookworm dpkg-query -W -f='${Version}' libqt6widgets6 2>/dev/null)" ||
  fail "Debian 12 → 13: Debian 13's Qt Widgets is not installed"
[[ "$qt_13" == "$qt"* ]] || fail "Debian 12 → 13: the program loaded Qt Widgets $qt, not Debian 13's $qt_13"
say "Debian 12 → 13 en $((SECONDS - upgrade_start)) s : $(installed bookworm) installé ; le programme démarre sur Qt $qt"

echo
echo "✅ Dépôt apt : installation, mise à jour, refus et passage de Debian 12 à 13 vérifiés ($((SECONDS - started)) s)."
