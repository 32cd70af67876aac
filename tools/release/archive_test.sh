#!/usr/bin/env bash
# The release's source archive as a first-class checkout, and the package built
# from it twice to the same bytes:
#   bash tools/release/archive_test.sh
#
# In a git checkout, HEAD is archived as a release archives it (git archive) and
# unpacked in a scratch folder, where:
# - tools/release/archive.txt names HEAD and its time, as git wrote them, and
#   the archive's own reading of them (orvanne_source_commit) gives the same;
# - the archive holds exactly the files that git tracks at HEAD, none of what
#   builds leave (compiled Python among them), and its own list of its files
#   (orvanne_source_files, without git) is that list;
# - the package steps run there, without git: tools/release/reproducible_test.sh
#   deb builds the package twice, in two folders, and requires the same bytes.
# In an unpacked source archive, the same reading of it, then the same package
# steps, in place. Uncommitted changes are not in HEAD's archive: this step
# tests what is committed.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ORVANNE_ROOT/tools/setup.sh"

fail() { echo "❌ archive_test: $*" >&2; exit 1; }

if [ ! -e "$ORVANNE_ROOT/.git" ]; then
  read -r commit time <<<"$(orvanne_source_commit)"
  echo "archive_test: an unpacked source archive of commit $commit ($(date -u -d "@$time" '+%Y-%m-%d %H:%M:%S UTC'))"
  exec bash "$ORVANNE_ROOT/tools/release/reproducible_test.sh" deb
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvanne-archive.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
archive="$scratch/orvanne-tools"
git -C "$ORVANNE_ROOT" archive --format=tar --prefix=orvanne-tools/ HEAD | tar -x -C "$scratch"

expected="$(git -C "$ORVANNE_ROOT" log -1 --format='%H %ct' HEAD)"
grep -qx "commit ${expected% *}" "$archive/tools/release/archive.txt" &&
  grep -qx "time ${expected#* }" "$archive/tools/release/archive.txt" ||
  fail "the archive's tools/release/archive.txt does not name HEAD and its time: $(grep -v '^#' "$archive/tools/release/archive.txt")"
read_back="$(ORVANNE_ROOT="$archive" bash -c 'source "$ORVANNE_ROOT/tools/setup.sh" && orvanne_source_commit')"
[ "$read_back" = "$expected" ] || fail "the archive reads itself as '$read_back', not '$expected'"
echo "archive_test: ✓ the archive names its commit and time: $expected"

tracked="$(git -C "$ORVANNE_ROOT" ls-tree -r -z --name-only HEAD | tr '\0' '\n' | LC_ALL=C sort)"
listed="$(ORVANNE_ROOT="$archive" bash -c 'source "$ORVANNE_ROOT/tools/setup.sh" && orvanne_source_files' | tr '\0' '\n' | LC_ALL=C sort)"
if [ "$listed" != "$tracked" ]; then
  diff <(printf '%s\n' "$tracked") <(printf '%s\n' "$listed") | head -n 20 >&2 || true
  fail "the archive's files are not the files git tracks at HEAD (< tracked only, > archive only)"
fi
leftovers="$(grep -E '(^|/)(__pycache__/|build[^/]*/|dist/)|\.pyc$' <<<"$tracked" || true)"
[ -z "$leftovers" ] || fail "git tracks what builds leave, which every archive would then hold: $leftovers"
echo "archive_test: ✓ the archive holds the $(wc -l <<<"$tracked") files git tracks at HEAD, and nothing that builds leave"

echo "archive_test: the package steps in the unpacked archive, without git"
bash "$archive/tools/release/reproducible_test.sh" deb
