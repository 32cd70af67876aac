#!/usr/bin/env bash
# Builds a release's downloads of one kind twice, from two copies of this
# checkout in folders of different names and depths, and requires the same
# bytes from both:
#   bash tools/release/reproducible_test.sh deb       this release's .deb (tools/test.sh)
#   bash tools/release/reproducible_test.sh windows   the Windows installer and zip (tools/windows.sh)
#   bash tools/release/reproducible_test.sh windows --signed
#       the same, both builds signed with throwaway keys (tools/release/sign.sh):
#       then the installer, the programs and libraries of the zip, and the
#       uninstaller that the installer writes (installed under Wine) must each
#       carry a signature that verifies
#
# The copies hold the checkout's files as they are now (committed or not, the
# ignored ones left out; in a source archive, its files), with the time of the
# commit checked out as SOURCE_DATE_EPOCH, and its name as ORVANNE_COMMIT (from
# tools/release/archive.txt in a source archive). On a difference, diffoscope says where the files differ.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

fail() { echo "reproducible_test: $*" >&2; exit 1; }
usage() { echo "usage: $0 deb | windows [--signed]" >&2; exit 2; }
kind="${1:-}"
signed=false
case "$kind ${2:-} $#" in
  "deb  1" | "windows  1") ;;
  "windows --signed 2") signed=true ;;
  *) usage ;;
esac
command -v diffoscope >/dev/null || fail "diffoscope is missing (Debian package diffoscope-minimal)"

source "$ORVANNE_ROOT/tools/setup.sh"
# The copies have no history: the commit that the bills of materials name, and
# its time, from git or from the source archive.
read -r ORVANNE_COMMIT SOURCE_DATE_EPOCH <<<"$(orvanne_source_commit)"
export SOURCE_DATE_EPOCH ORVANNE_COMMIT

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-reproducible.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
unset ORVANNE_SIGN_CERT ORVANNE_SIGN_KEY ORVANNE_SIGN_PASS_FILE ORVANNE_SIGN_TIMESTAMP_URL
if "$signed"; then
  source "$ORVANNE_ROOT/tools/release/throwaway_keys.sh"
  orvanne_throwaway_authority "$scratch/keys" "Orvanne Tools test authority"
  orvanne_throwaway_signer "$scratch/keys"
  export ORVANNE_SIGN_CERT="$scratch/keys/signer.pem" ORVANNE_SIGN_KEY="$scratch/keys/signer.key" \
    ORVANNE_SIGN_PASS_FILE="$scratch/keys/pass"
fi
# The second folder's path is longer and deeper: a path that leaked into a
# binary would change its length, not only its letters.
firsts=("$scratch/a/orvanne-tools" "$scratch/second build/folder/of-another-name/src")
outs=("$scratch/out-a" "$scratch/out-b")
for i in 0 1; do
  mkdir -p "${firsts[$i]}"
  (cd "$ORVANNE_ROOT" && orvanne_source_files | tar --null --files-from=- --create --file=-) |
    tar --extract --file=- --directory="${firsts[$i]}"
  echo "reproducible_test: $kind, build $((i + 1)) of 2, in ${firsts[$i]}"
  bash "${firsts[$i]}/tools/release/build_package.sh" "$kind" "${outs[$i]}" >/dev/null 2>"$scratch/build.log" ||
    { tail -n 40 "$scratch/build.log" >&2; fail "build $((i + 1)) failed"; }
done

status=0
count=0
for file in "${outs[0]}"/*; do
  name="$(basename "$file")"
  count=$((count + 1))
  if cmp -s "$file" "${outs[1]}/$name"; then
    echo "reproducible_test: $name identical ($(stat -c %s "$file") bytes, sha256 $(sha256sum "$file" | cut -c1-16)…)"
  else
    echo "reproducible_test: $name differs between the two builds; diffoscope's summary:" >&2
    diffoscope --no-progress --text - "$file" "${outs[1]}/$name" 2>&1 | head -n 120 >&2 || true
    status=1
  fi
done
[ "$count" -gt 0 ] || fail "the builds made nothing"
[ "$(ls "${outs[0]}")" = "$(ls "${outs[1]}")" ] || fail "the two builds made different files"
"$signed" || exit "$status"

# Every Windows program and library of the release is signed: the installer,
# what the zip holds, and the uninstaller, which the installer writes when it
# runs (installed here, silently, in a scratch Wine prefix).
verify() { bash "$ORVANNE_ROOT/tools/release/sign.sh" verify-authenticode "$scratch/keys/ca.pem" "$@" >/dev/null; }
installer="$(ls "${outs[0]}"/*.exe)"
verify "$installer" || { echo "reproducible_test: the installer's signature does not verify" >&2; status=1; }
mkdir "$scratch/zip"
(cd "$scratch/zip" && unzip -q "$(ls "${outs[0]}"/*.zip)")
mapfile -t binaries < <(find "$scratch/zip" -iname '*.exe' -o -iname '*.dll' | LC_ALL=C sort)
[ "${#binaries[@]}" -ge 5 ] || fail "the zip holds only ${#binaries[@]} programs and libraries"
verify "${binaries[@]}" || { echo "reproducible_test: a file of the zip is not signed" >&2; status=1; }
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
wineboot -i >/dev/null 2>&1
wine "$installer" /S
wineserver -w
uninstaller="$(find "$WINEPREFIX/drive_c" -name 'Désinstaller.exe' | head -n 1)"
[ -n "$uninstaller" ] || fail "the installer wrote no uninstaller"
verify "$uninstaller" || { echo "reproducible_test: the uninstaller is not signed" >&2; status=1; }
[ "$status" -ne 0 ] ||
  echo "reproducible_test: installer, ${#binaries[@]} programs and libraries of the zip, and the uninstaller signed and verified"
exit "$status"
