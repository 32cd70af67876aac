#!/usr/bin/env bash
# The signing settings of a release reach root through sudo when the release is
# made by an ordinary account: tools/release.sh hands SOURCE_DATE_EPOCH and the
# ORVANNE_SIGN_* variables to the Debian root that builds the Windows files
# through orvanne_as_root_env (tools/setup.sh), since sudo's env_reset keeps none
# of them. As root:
#   bash tools/release/sudo_settings_test.sh
#
# In a scratch minimal Debian root of this machine's release, with sudo and
# osslsigncode, an account allowed sudo without a password (as on a machine set
# up for a contributor) holds throwaway signing keys (made here with openssl)
# and a small Windows program (MinGW-w64), and:
#  1. through plain sudo, the signing settings are gone: sign.sh says that
#     nothing is configured, which is the fault this guards against;
#  2. through orvanne_as_root_env, sign.sh signs the program as root, with the
#     account's key, its passphrase file and SOURCE_DATE_EPOCH as signing time;
#     the signature verifies against the throwaway authority;
#  3. an unset variable stays unset, and a name that is not one is refused.
# The root and everything mounted go at the end, whatever happens.
set -euo pipefail
ORVANNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ORVANNE_ROOT/tools/scratch_root.sh"
source "$ORVANNE_ROOT/tools/release/throwaway_keys.sh"

fail() { echo "❌ sudo_settings_test: $*" >&2; exit 1; }
pass() { echo "sudo_settings_test: ✓ $*"; }
for tool in openssl osslsigncode x86_64-w64-mingw32-gcc-posix; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
orvanne_scratch_root sudo-settings --include=sudo,osslsigncode
printf '127.0.1.1\t%s\n' "$(uname -n)" >>"$root/etc/hosts"
chroot "$root" useradd --create-home --shell /bin/bash --groups sudo publisher
printf 'publisher ALL=(ALL:ALL) NOPASSWD: ALL\n' >"$root/etc/sudoers.d/publisher"
chmod 440 "$root/etc/sudoers.d/publisher"

# The account's own files: the keys, the program, and the scripts.
home="$root/home/publisher"
orvanne_throwaway_authority "$home/keys" "Orvanne Tools sudo test authority"
orvanne_throwaway_signer "$home/keys"
printf '%s\n' '#include <stdio.h>' 'int main(void) { puts("Orvanne Tools"); return 0; }' >"$scratch/main.c"
x86_64-w64-mingw32-gcc-posix -O2 -o "$home/program.exe" "$scratch/main.c"
mkdir -p "$home/src/tools/release"
cp "$ORVANNE_ROOT/tools/setup.sh" "$home/src/tools/"
cp "$ORVANNE_ROOT/tools/release/sign.sh" "$home/src/tools/release/"
chroot "$root" chown -R publisher: /home/publisher
# Root in the root writes the signed program beside the account's: its folder
# is the account's, and sudo's root may write anywhere.

# Runs a command as the account, its settings exported, setup.sh sourced.
epoch=$(($(date +%s) - 3600))
as_publisher() {
  chroot "$root" setpriv --reuid=publisher --regid=publisher --init-groups \
    /usr/bin/env -i HOME=/home/publisher USER=publisher LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin \
    ORVANNE_SIGN_CERT=/home/publisher/keys/signer.pem ORVANNE_SIGN_KEY=/home/publisher/keys/signer.key \
    ORVANNE_SIGN_PASS_FILE=/home/publisher/keys/pass SOURCE_DATE_EPOCH="$epoch" \
    bash -c 'cd ~/src && ORVANNE_ROOT=~/src && source tools/setup.sh && eval "$0"' "$1"
}
settings="SOURCE_DATE_EPOCH ORVANNE_SIGN_CERT ORVANNE_SIGN_KEY ORVANNE_SIGN_PASS_FILE ORVANNE_SIGN_TIMESTAMP_URL"

# 1. Plain sudo: the settings are gone.
status=0
as_publisher 'orvanne_as_root bash tools/release/sign.sh configured authenticode' >"$scratch/log" 2>&1 || status=$?
[ "$status" -eq 1 ] ||
  fail "through plain sudo, sign.sh configured authenticode answered $status, not 1 (nothing configured): $(cat "$scratch/log")"
pass "through plain sudo, the signing settings are gone (sign.sh: nothing configured)"

# 2. Through orvanne_as_root_env: signed as root, with the account's settings.
as_publisher "[ \"\$(orvanne_as_root_env '$settings' id -u)\" = 0 ] &&
  orvanne_as_root_env '$settings' bash tools/release/sign.sh authenticode ~/program.exe" >"$scratch/log" 2>&1 ||
  fail "signing through orvanne_as_root_env failed: $(cat "$scratch/log")"
[ "$(stat -c %U "$home/program.exe")" = root ] || fail "the program was not signed by root"
details="$(osslsigncode verify -CAfile "$home/keys/ca.pem" -in "$home/program.exe" 2>&1)" ||
  fail "the signature made through sudo does not verify against the authority: $details"
expected_time="$(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')"
grep -qE "^[[:space:]]*Signing time: $expected_time\$" <<<"$details" ||
  fail "the signing time is not SOURCE_DATE_EPOCH ($expected_time): $(grep 'Signing time' <<<"$details")"
pass "through orvanne_as_root_env, root signed with the account's key, the signature verifies, its time SOURCE_DATE_EPOCH"

# 3. Unset stays unset; a name that is not one is refused.
out="$(as_publisher "orvanne_as_root_env 'ORVANNE_SIGN_TIMESTAMP_URL SOURCE_DATE_EPOCH' env")"
! grep -q '^ORVANNE_SIGN_TIMESTAMP_URL=' <<<"$out" || fail "an unset variable arrived set"
grep -qx "SOURCE_DATE_EPOCH=$epoch" <<<"$out" || fail "SOURCE_DATE_EPOCH did not arrive with its value"
status=0
as_publisher "orvanne_as_root_env 'A=B' true" >"$scratch/log" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a name that is not a variable's was not refused (status $status)"
pass "an unset variable stays unset, a word that is no variable's name is refused"
