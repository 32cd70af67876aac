#!/usr/bin/env bash
# Tests the setup's wait for a busy package manager (orvanne_apt_get in
# tools/setup.sh) in a scratch minimal Debian root of this machine's release,
# never on the machine's own package database. As root:
#   bash tools/apt_lock_test.sh
#
# A stand-in for another apt-get holds, in the root, the locks that apt-get takes
# (the dpkg front-end lock and dpkg's, the package lists'), while the setup,
# sourced in the root, installs a package (orvanne_install_missing):
#  1. held for some seconds, within the limit: the setup says once, in French,
#     that another program is installing, then installs the package and
#     succeeds once the locks are released;
#  2. held past the limit: the setup stops with status 1 and the sentence that
#     names the process holding the locks and says what to do; the package is
#     not installed.
# The root, the stand-in and everything mounted go at the end, whatever happens.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ORVANNE_ROOT/tools/scratch_root.sh"

fail() { echo "❌ apt_lock_test: $*" >&2; exit 1; }
holder=""
orvanne_scratch_root_before_clean_up() { [ -z "$holder" ] || kill "$holder" 2>/dev/null; }
orvanne_scratch_root apt-lock
mkdir -p "$root/src/tools"
cp "$ORVANNE_ROOT/tools/setup.sh" "$root/src/tools/"
# The stand-in: perl (in every Debian) takes apt's write locks, as fcntl locks
# like apt's own, and keeps them for the seconds given.
cat >"$root/src/hold_locks.pl" <<'PERL'
use strict;
use Fcntl;
my @held;
for my $path ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock", "/var/lib/apt/lists/lock") {
  sysopen(my $handle, $path, O_RDWR | O_CREAT, 0640) or die "$path: $!\n";
  my $lock = pack("s s x4 q q l x4", F_WRLCK, 0, 0, 0, 0);  # struct flock: the whole file
  fcntl($handle, F_SETLK, $lock) or die "$path: $!\n";
  push @held, $handle;
}
print "held\n";
$| = 1;
sleep $ARGV[0];
PERL

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# Holds the locks for $1 seconds, in the background, once they are held.
hold() {
  # chroot and env each become perl: its process is the one started here.
  chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin perl /src/hold_locks.pl "$1" >"$scratch/holder.log" 2>&1 &
  holder=$!
  for _ in $(seq 50); do
    grep -q held "$scratch/holder.log" 2>/dev/null && return 0
    kill -0 "$holder" 2>/dev/null || fail "the stand-in could not take the locks: $(cat "$scratch/holder.log")"
    sleep 0.1
  done
  fail "the stand-in did not take the locks"
}
# The setup, sourced in the root as tools/test.sh sources it, installs the
# package given, waiting at most $1 seconds for the locks.
setup_installs() {
  in_root env ORVANNE_APT_LOCK_WAIT="$1" bash -c \
    'cd /src && source tools/setup.sh && orvanne_install_missing 1 1 "$1"' tools/test.sh "$2"
}
installed() { in_root dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
package=less
! installed "$package" || fail "$package is already in a minimal root: pick another package"

# 1. Held for 8 s, the limit a minute: the setup waits, then installs.
hold 8
started=$SECONDS
status=0
setup_installs 60 "$package" >"$scratch/setup.log" 2>&1 || status=$?
waited=$((SECONDS - started))
wait "$holder" || true
holder=""
[ "$status" -eq 0 ] || { cat "$scratch/setup.log" >&2; fail "with the locks held 8 s, the setup failed (status $status)"; }
installed "$package" || { cat "$scratch/setup.log" >&2; fail "the setup succeeded without installing $package"; }
[ "$(grep -c '^⏳ Un autre programme (perl, processus [0-9]*) installe des paquets : attente de la fin (au plus 1 min)…$' "$scratch/setup.log")" -eq 1 ] ||
  { cat "$scratch/setup.log" >&2; fail "the setup did not say once, naming perl, that it waits"; }
[ "$waited" -ge 7 ] || fail "the setup ended after $waited s, before the locks were released"
echo "apt_lock_test: ✓ locks held 8 s: the setup said once that it waits, then installed $package after $waited s"

# 2. Held for 60 s, the limit 6 s: the setup stops, saying who holds the locks.
in_root dpkg --purge "$package" >/dev/null
hold 60
status=0
setup_installs 6 "$package" >"$scratch/setup.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$scratch/setup.log" >&2; fail "past the limit, the setup's status is $status, not 1"; }
grep -q "^❌ Depuis plus de 6 s, un autre programme (perl, processus [0-9]*) installe des paquets et tient le gestionnaire de paquets : attendez qu'il ait fini (ou, s'il est bloqué, arrêtez-le), puis relancez « bash tools/test.sh »\.$" "$scratch/setup.log" ||
  { cat "$scratch/setup.log" >&2; fail "past the limit, the setup did not say who holds the locks and what to do"; }
! installed "$package" || fail "past the limit, $package was installed anyway"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=""
echo "apt_lock_test: ✓ locks held past the limit: the setup stopped (status 1), naming the process and what to do"
