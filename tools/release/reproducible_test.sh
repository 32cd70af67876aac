#!/usr/bin/env bash
# Builds a release's downloads of one kind twice, from two copies of this
# checkout in folders of different names and depths, and requires the same
# bytes from both:
#   bash tools/release/reproducible_test.sh deb       this release's .deb (tools/test.sh)
#   bash tools/release/reproducible_test.sh windows   the Windows installer and zip (tools/windows.sh)
#
# The copies hold the checkout's files as they are now (committed or not, the
# ignored ones left out), with the time of the commit checked out as
# SOURCE_DATE_EPOCH. On a difference, diffoscope says where the files differ.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

fail() { echo "reproducible_test: $*" >&2; exit 1; }
[ $# -eq 1 ] || { echo "usage: $0 deb|windows" >&2; exit 2; }
kind="$1"
case "$kind" in deb | windows) ;; *) fail "unknown kind $kind: deb or windows" ;; esac
command -v diffoscope >/dev/null || fail "diffoscope is missing (Debian package diffoscope-minimal)"

SOURCE_DATE_EPOCH="$(git -C "$ORVANNE_ROOT" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-reproducible.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
# The second folder's path is longer and deeper: a path that leaked into a
# binary would change its length, not only its letters.
firsts=("$scratch/a/orvanne-tools" "$scratch/second build/folder/of-another-name/src")
outs=("$scratch/out-a" "$scratch/out-b")
for i in 0 1; do
  mkdir -p "${firsts[$i]}"
  (cd "$ORVANNE_ROOT" && git ls-files -z --cached --others --exclude-standard |
     tar --null --files-from=- --create --file=-) | tar --extract --file=- --directory="${firsts[$i]}"
  echo "reproducible_test: $kind, build $((i + 1)) of 2, in ${firsts[$i]}"
  bash "${firsts[$i]}/tools/release/build_package.sh" "$kind" "${outs[$i]}" >/dev/null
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
exit "$status"
