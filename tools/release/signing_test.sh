#!/usr/bin/env bash
# Tests tools/release/sign.sh with throwaway keys made in a scratch folder: a
# certificate authority and a code-signing certificate (its key under a
# passphrase), a second, untrusted authority, and OpenPGP keys with and without
# a passphrase. It signs a Windows program with Authenticode and checks that the
# signature verifies and holds SHA-256, the program's name and URL, that the
# signing time is SOURCE_DATE_EPOCH and the bytes the same on a second run, that
# a changed byte of code, an untrusted authority or a missing signature fail
# verification, and that a failed signing (a wrong passphrase, a time-stamp
# server out of reach) leaves the file as it was; then `configured`, the notice
# of a missing tool, and the OpenPGP signature of a checksum list and its
# verification; last, tools/release/check.sh on a small release folder made of
# the signed program: whole, then a changed, unlisted or missing file, stale
# checksums' signature, a path outside the folder, an unsigned library, a
# download without its bill of materials, a bill giving another checksum or
# not valid CycloneDX, a RELEASE.md that is missing or wrong about the signatures.
#
#   tools/release/signing_test.sh [PE file]
#
# The PE file (the installer or the program, for the Windows stage) is copied,
# never changed. Without one, a small program is built with MinGW-w64; the test
# fails, and never skips, when neither is at hand or a tool is missing.
set -euo pipefail
sign="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sign.sh"
source "$(dirname "$sign")/throwaway_keys.sh"

say() { echo "signing_test: $*" >&2; }
die() { say "$*"; exit 1; }

checks=0
failures=0

# expect WANT WHAT COMMAND...: runs the command, output kept in $log; WANT is an
# exit status, or "fail" for any but 0. A failure is told and counted, and the
# test goes on, so that one run shows every check that fails.
expect() {
  local want="$1" what="$2" status=0
  shift 2
  checks=$((checks + 1))
  "$@" >"$log" 2>&1 || status=$?
  if { [ "$want" = fail ] && [ "$status" -ne 0 ]; } || [ "$want" = "$status" ]; then
    return 0
  fi
  failures=$((failures + 1))
  say "FAILED: $what: exit status $status where $want was expected; output:"
  sed 's/^/    /' "$log" >&2
}

# Counts a condition checked by the caller: check WHAT CONDITION...
check() {
  local what="$1"
  shift
  checks=$((checks + 1))
  "$@" && return 0
  failures=$((failures + 1))
  say "FAILED: $what"
}

# Every tool is needed: a missing one fails the test with what to install.
need_tools() {
  local tool missing=()
  for tool in osslsigncode:osslsigncode openssl:openssl gpg:gnupg gpgconf:gpgconf gpg-agent:gpg-agent od:coreutils; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    die "missing tools: as root, run \`apt-get install -y --no-install-recommends ${missing[*]}\`"
  fi
}

scratch="$(mktemp -d)"
log="$scratch/log"
clean_up() {
  local status=$?
  # The agents that gpg started for the scratch keyring end with it.
  if [ -d "$scratch/gnupg" ]; then
    GNUPGHOME="$scratch/gnupg" gpgconf --kill all >/dev/null 2>&1 || true
  fi
  rm -rf -- "$scratch"
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Whatever signing set-up this account has stays out of the test, and nothing
# lands in its home folder.
unset ORVANNE_SIGN_CERT ORVANNE_SIGN_KEY ORVANNE_SIGN_PASS_FILE ORVANNE_SIGN_TIMESTAMP_URL \
  ORVANNE_SIGN_URL ORVANNE_GPG_KEY ORVANNE_GPG_PASS_FILE SOURCE_DATE_EPOCH GNUPGHOME
export HOME="$scratch/home"
mkdir "$HOME"
need_tools

# --- The program to sign -----------------------------------------------------

# The program given, or one built here.
program_to_sign() {
  local given="${1:-}"
  mkdir "$scratch/program"
  if [ -n "$given" ]; then
    [ -f "$given" ] || die "$given is not a file"
    cp -- "$given" "$scratch/program/unsigned.exe"
    return 0
  fi
  command -v x86_64-w64-mingw32-gcc-posix >/dev/null 2>&1 \
    || die "no PE file given and MinGW-w64 is missing to build one: give the program or installer as the first argument, or as root run \`apt-get install -y --no-install-recommends g++-mingw-w64-x86-64-posix\`"
  printf '%s\n' '#include <stdio.h>' 'int main(void) { puts("Orvanne Tools"); return 0; }' >"$scratch/program/main.c"
  x86_64-w64-mingw32-gcc-posix -O2 -o "$scratch/program/unsigned.exe" "$scratch/program/main.c" \
    || die "MinGW-w64 could not build the test program"
}

# le FILE OFFSET SIZE: the little-endian unsigned number of SIZE bytes at OFFSET.
le() {
  od -An -t "u$3" -j "$2" -N "$3" --endian=little -- "$1" | tr -d ' \n'
}

# The offset of a byte in the middle of the first section that holds code, read
# from the PE headers: a byte that the Authenticode digest covers and that lies
# outside the signature.
code_byte_offset() {
  local pe="$1" header sections table entry i
  header="$(le "$pe" 60 4)"
  [ "$(od -An -c -j "$header" -N 4 -- "$pe" | tr -d ' \n')" = 'PE\0\0' ] || return 1
  sections="$(le "$pe" $((header + 6)) 2)"
  table=$((header + 24 + $(le "$pe" $((header + 20)) 2)))
  for ((i = 0; i < sections; i++)); do
    entry=$((table + 40 * i))
    # IMAGE_SCN_CNT_CODE in the section's characteristics.
    if (($(le "$pe" $((entry + 36)) 4) & 0x20)); then
      echo $(($(le "$pe" $((entry + 20)) 4) + $(le "$pe" $((entry + 16)) 4) / 2))
      return 0
    fi
  done
  return 1
}

# Inverts every bit of the byte at OFFSET, in place.
flip_byte() {
  local file="$1" offset="$2" byte
  byte="$(od -An -t u1 -j "$offset" -N 1 -- "$file" | tr -d ' \n')"
  # shellcheck disable=SC2059  # the format is the octal escape of the new byte
  printf "$(printf '\\%03o' $((byte ^ 255)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# --- Throwaway certificates --------------------------------------------------

# The environment that signs with DIR's certificate.
signing_env() {
  printf '%s\n' "ORVANNE_SIGN_CERT=$1/signer.pem" "ORVANNE_SIGN_KEY=$1/signer.key" "ORVANNE_SIGN_PASS_FILE=$1/pass"
}

# What osslsigncode shows of a signature made with the trusted authority.
signature_details() {
  osslsigncode verify -CAfile "$trusted/ca.pem" -in "$1" 2>/dev/null || true
}

# The signing time, as OpenSSL prints it: "Dec  7 09:05:03 2026 GMT".
signing_time() {
  signature_details "$1" | sed -n 's/^[[:space:]]*Signing time: //p'
}

# --- Authenticode -------------------------------------------------------------

test_authenticode() {
  local program="$scratch/program" signed again other tampered offset env_trusted env_other epoch
  mapfile -t env_trusted < <(signing_env "$trusted")
  env_trusted+=(ORVANNE_SIGN_URL=https://tools.orvanne.example/)
  mapfile -t env_other < <(signing_env "$untrusted")
  # An hour ahead, within the certificate's validity: a signing time that the
  # clock cannot give by chance.
  epoch=$(($(date +%s) + 3600))
  signed="$program/signed.exe"
  again="$program/again.exe"
  cp "$program/unsigned.exe" "$signed"
  cp "$program/unsigned.exe" "$again"

  expect fail "an unsigned program fails verification" bash "$sign" verify-authenticode "$trusted/ca.pem" "$program/unsigned.exe"
  expect 0 "signing with Authenticode" env "${env_trusted[@]}" SOURCE_DATE_EPOCH="$epoch" bash "$sign" authenticode "$signed"
  expect 0 "verifying the signed program" bash "$sign" verify-authenticode "$trusted/ca.pem" "$signed"
  check "the signing time is SOURCE_DATE_EPOCH ($(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')), not $(signing_time "$signed")" \
    [ "$(signing_time "$signed")" = "$(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')" ]
  signature_details "$signed" >"$scratch/details"
  check "the digest is SHA-256" grep -qE '^Message digest algorithm *: SHA256$' "$scratch/details"
  check "the signature names the program" grep -qE '^[[:space:]]*Text description: Orvanne Tools$' "$scratch/details"
  check "the signature holds ORVANNE_SIGN_URL" \
    grep -qE '^[[:space:]]*URL description: https://tools\.orvanne\.example/$' "$scratch/details"
  check "the program keeps its permissions" [ "$(stat -c %a "$signed")" = "$(stat -c %a "$program/unsigned.exe")" ]
  # A second later, so that a signing time taken from the clock would differ.
  sleep 1
  expect 0 "signing a copy of the unsigned program" env "${env_trusted[@]}" SOURCE_DATE_EPOCH="$epoch" bash "$sign" authenticode "$again"
  expect 0 "two signings with the same SOURCE_DATE_EPOCH give the same bytes" cmp "$signed" "$again"
  expect 0 "signing the signed copy again" env "${env_trusted[@]}" SOURCE_DATE_EPOCH="$epoch" bash "$sign" authenticode "$again"
  check "signing a signed program says that its signature is replaced" grep -q 'signed already: its signature is replaced' "$log"
  expect 0 "signing a signed program replaces its signature: the same bytes as one signing" cmp "$signed" "$again"

  tampered="$program/tampered.exe"
  cp "$signed" "$tampered"
  offset="$(code_byte_offset "$tampered")" || die "no code section found in the program's PE headers"
  flip_byte "$tampered" "$offset"
  expect fail "the tampered copy differs from the signed program" cmp "$signed" "$tampered"
  expect fail "a byte changed in the code fails verification" bash "$sign" verify-authenticode "$trusted/ca.pem" "$tampered"
  expect fail "one bad file among good ones fails verification" bash "$sign" verify-authenticode "$trusted/ca.pem" "$signed" "$tampered"

  other="$program/other.exe"
  cp "$program/unsigned.exe" "$other"
  expect 0 "signing with the untrusted authority's certificate" env "${env_other[@]}" bash "$sign" authenticode "$other"
  expect 0 "its signature verifies against its own authority" bash "$sign" verify-authenticode "$untrusted/ca.pem" "$other"
  expect fail "a signature from an untrusted authority fails verification" bash "$sign" verify-authenticode "$trusted/ca.pem" "$other"

  # A wrong passphrase: signing fails, the file is untouched, nothing is left beside it.
  cp "$program/unsigned.exe" "$program/kept.exe"
  echo "not the passphrase" >"$scratch/wrong-pass"
  expect fail "signing with a wrong passphrase fails" env "${env_trusted[@]}" ORVANNE_SIGN_PASS_FILE="$scratch/wrong-pass" \
    bash "$sign" authenticode "$program/kept.exe"
  expect 0 "a failed signing leaves the file as it was" cmp "$program/unsigned.exe" "$program/kept.exe"
  check "a failed signing leaves no scratch file beside the program: $(find "$program" -name '*.signing.*')" \
    [ -z "$(find "$program" -name '*.signing.*')" ]
  # Nothing listens on the discard port: a time-stamp server that cannot be
  # reached makes the signing fail rather than leave a signature without it.
  expect fail "signing with an unreachable time-stamp server fails" env "${env_trusted[@]}" \
    ORVANNE_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/ bash "$sign" authenticode "$program/kept.exe"
  expect 0 "a failed time-stamp leaves the file as it was" cmp "$program/unsigned.exe" "$program/kept.exe"
  expect 2 "signing without a configuration is an error" bash "$sign" authenticode "$program/kept.exe"
  expect 2 "a SOURCE_DATE_EPOCH that is not a number is an error" \
    env "${env_trusted[@]}" SOURCE_DATE_EPOCH=yesterday bash "$sign" authenticode "$program/kept.exe"
}

# --- configured ----------------------------------------------------------------

test_configured() {
  local cert="$trusted/signer.pem" key="$trusted/signer.key" pass="$trusted/pass"
  expect 1 "configured authenticode, nothing set" bash "$sign" configured authenticode
  expect 0 "configured authenticode, certificate, key and passphrase" \
    env ORVANNE_SIGN_CERT="$cert" ORVANNE_SIGN_KEY="$key" ORVANNE_SIGN_PASS_FILE="$pass" bash "$sign" configured authenticode
  expect 0 "configured authenticode, certificate and key" \
    env ORVANNE_SIGN_CERT="$cert" ORVANNE_SIGN_KEY="$key" bash "$sign" configured authenticode
  expect 2 "configured authenticode, only the certificate" env ORVANNE_SIGN_CERT="$cert" bash "$sign" configured authenticode
  expect 2 "configured authenticode, only the key" env ORVANNE_SIGN_KEY="$key" bash "$sign" configured authenticode
  expect 2 "configured authenticode, only the passphrase" env ORVANNE_SIGN_PASS_FILE="$pass" bash "$sign" configured authenticode
  expect 2 "configured authenticode, a missing certificate file" \
    env ORVANNE_SIGN_CERT="$scratch/missing.pem" ORVANNE_SIGN_KEY="$key" bash "$sign" configured authenticode
  expect 2 "configured authenticode, a missing passphrase file" \
    env ORVANNE_SIGN_CERT="$cert" ORVANNE_SIGN_KEY="$key" ORVANNE_SIGN_PASS_FILE="$scratch/missing" bash "$sign" configured authenticode
  expect 2 "configured with an unknown kind" bash "$sign" configured zip
  # Sourced, the script returns the status and leaves the caller's shell going.
  # shellcheck disable=SC2016  # expanded by the inner shell
  expect 0 "sourced, configured answers 1 and the caller goes on" \
    bash -c 'source "$1"; orvanne_sign configured authenticode; [ "$?" -eq 1 ] && echo "went on"' _ "$sign"
  check "sourced, the caller goes on after the answer" grep -qx 'went on' "$log"
}

# The notices when a tool is missing: no command at all on PATH.
test_missing_tools() {
  local no_tools="$scratch/no-tools"
  mkdir "$no_tools"
  expect 1 "authenticode without osslsigncode" env PATH="$no_tools" "${signing_variables[@]}" "$BASH" "$sign" authenticode "$scratch/program/kept.exe"
  check "the notice names the package osslsigncode" grep -q 'apt-get install -y --no-install-recommends osslsigncode`' "$log"
  expect 2 "configured openpgp without gpg" env PATH="$no_tools" ORVANNE_GPG_KEY=someone "$BASH" "$sign" configured openpgp
  check "the notice names the package gnupg" grep -q 'apt-get install -y --no-install-recommends gnupg`' "$log"
}

# --- OpenPGP --------------------------------------------------------------------

# The fingerprint of the secret key of the user id given.
fingerprint() {
  gpg --batch --with-colons --list-secret-keys -- "$1" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}

test_openpgp() {
  local sums="$scratch/SHA256SUMS" open protected
  export GNUPGHOME="$scratch/gnupg"
  mkdir -m 700 "$GNUPGHOME"
  # No passphrase cache: each signing below shows what its own passphrase file does.
  printf '%s\n' 'default-cache-ttl 0' 'max-cache-ttl 0' >"$GNUPGHOME/gpg-agent.conf"
  gpg --batch --passphrase '' --quick-gen-key 'Orvanne Test <test@orvanne.example>' ed25519 sign never >/dev/null 2>&1 \
    || die "gpg could not make the test key"
  echo "passphrase of the OpenPGP key" >"$scratch/gpg-pass"
  gpg --batch --pinentry-mode loopback --passphrase-file "$scratch/gpg-pass" \
    --quick-gen-key 'Orvanne Test Protected <protected@orvanne.example>' ed25519 sign never >/dev/null 2>&1 \
    || die "gpg could not make the protected test key"
  open="$(fingerprint test@orvanne.example)"
  protected="$(fingerprint protected@orvanne.example)"
  if [ -z "$open" ] || [ -z "$protected" ]; then
    die "the test keys are not in the scratch keyring"
  fi
  (cd "$scratch/program" && sha256sum unsigned.exe signed.exe) >"$sums"

  expect 1 "configured openpgp, nothing set" bash "$sign" configured openpgp
  expect 0 "configured openpgp, a key of the keyring" env ORVANNE_GPG_KEY="$open" bash "$sign" configured openpgp
  expect 2 "configured openpgp, a key not in the keyring" env ORVANNE_GPG_KEY=nobody@orvanne.example bash "$sign" configured openpgp
  expect 2 "configured openpgp, a missing passphrase file" \
    env ORVANNE_GPG_KEY="$protected" ORVANNE_GPG_PASS_FILE="$scratch/missing" bash "$sign" configured openpgp
  expect 2 "configured openpgp, only the passphrase file" env ORVANNE_GPG_PASS_FILE="$scratch/gpg-pass" bash "$sign" configured openpgp

  expect fail "a file without its signature fails verification" bash "$sign" verify-openpgp "$sums"
  expect 0 "signing the checksums with OpenPGP" env ORVANNE_GPG_KEY="$open" bash "$sign" openpgp "$sums"
  check "the signature is detached and armoured" grep -qx -- '-----BEGIN PGP SIGNATURE-----' "$sums.asc"
  expect 0 "verifying the checksums' signature" bash "$sign" verify-openpgp "$sums"
  cp "$sums" "$scratch/SHA256SUMS.good"
  flip_byte "$sums" 10
  expect fail "the changed checksums differ" cmp "$sums" "$scratch/SHA256SUMS.good"
  expect fail "a byte changed in the checksums fails verification" bash "$sign" verify-openpgp "$sums"
  cp "$scratch/SHA256SUMS.good" "$sums"

  # The protected key: a wrong passphrase first (no signature, and the old one
  # left whole), then the right one.
  echo "not the passphrase" >"$scratch/gpg-wrong-pass"
  expect fail "signing with a wrong OpenPGP passphrase fails" \
    env ORVANNE_GPG_KEY="$protected" ORVANNE_GPG_PASS_FILE="$scratch/gpg-wrong-pass" bash "$sign" openpgp "$sums"
  expect 0 "a failed signing leaves the previous signature whole" bash "$sign" verify-openpgp "$sums"
  check "a failed signing leaves no scratch file beside the checksums" [ -z "$(find "$scratch" -maxdepth 1 -name 'SHA256SUMS.asc.*')" ]
  expect 0 "signing with the protected key and its passphrase file" \
    env ORVANNE_GPG_KEY="$protected" ORVANNE_GPG_PASS_FILE="$scratch/gpg-pass" bash "$sign" openpgp "$sums"
  expect 0 "verifying the protected key's signature" bash "$sign" verify-openpgp "$sums"
  # shellcheck disable=SC2016  # expanded by the inner shell
  check "the signature is the protected key's" \
    bash -c 'gpg --batch --status-fd 1 --verify "$1.asc" "$1" 2>/dev/null | grep -q "^\[GNUPG:\] VALIDSIG $2 "' _ "$sums" "$protected"
}

# --- A release's check ------------------------------------------------------------

# A release folder made of the signed program: the installer, a zip holding a
# program and a library, a source archive, their bills of materials, its
# RELEASE.md saying both kinds of signature made, the checksums and their
# signature.
make_release() {
  local dist="$1" key="$2" inner="$scratch/zip-content"
  rm -rf "$dist" "$inner"
  mkdir -p "$dist" "$inner/orvanne-tools/platforms"
  cp "$scratch/program/signed.exe" "$dist/orvanne-tools-9.9.9-windows-x64.exe"
  cp "$scratch/program/signed.exe" "$inner/orvanne-tools/orvanne_tools.exe"
  cp "$scratch/program/signed.exe" "$inner/orvanne-tools/platforms/qwindows.dll"
  (cd "$inner" && zip -q -r "$dist/orvanne-tools-9.9.9-windows-x64.zip" orvanne-tools)
  make_source "$dist/orvanne-tools-9.9.9.tar.xz" "the source"
  make_bills "$dist"
  describe_release "$dist" true true
  seal_release "$dist" "$key"
}

# A source archive holding one file of the text given (Python's tarfile: no xz
# needed): make_source FILE TEXT.
make_source() {
  python3 - "$1" "$2" <<'PYTHON'
import io, sys, tarfile
data = sys.argv[2].encode()
with tarfile.open(sys.argv[1], "w:xz") as archive:
    member = tarfile.TarInfo("orvanne-tools-9.9.9/README.md")
    member.size = len(data)
    archive.addfile(member, io.BytesIO(data))
PYTHON
}

# The bills of materials of the test release's downloads, as a release writes
# them (tools/release/sbom.py): make_bills DIST.
make_bills() {
  local bill=(env SOURCE_DATE_EPOCH=1700000000 python3 "$(dirname "$sign")/sbom.py")
  local names=(--version 9.9.9 --commit 0123456789abcdef --url https://github.example/orvanne/orvanne-tools)
  printf '{"components": [{"id": "orvanne-tools", "name": "Orvanne Tools", "version": "9.9.9", "licence": "MIT", "files": ["orvanne_tools.exe"], "origin": {"kind": "program"}}]}\n' \
    >"$scratch/notices.json"
  if [ -f "$1/orvanne-tools-9.9.9.tar.xz" ]; then
    "${bill[@]}" source "$1/orvanne-tools-9.9.9.tar.xz" "${names[@]}" --out "$1/orvanne-tools-9.9.9.tar.xz.cdx.json"
  fi
  "${bill[@]}" windows "$1/orvanne-tools-9.9.9-windows-x64.zip" "$1/orvanne-tools-9.9.9-windows-x64.exe" \
    --notices "$scratch/notices.json" "${names[@]}" --out "$1/orvanne-tools-9.9.9-windows-x64.cdx.json"
}

# RELEASE.md as a release writes it: describe_release DIST AUTHENTICODE OPENPGP.
describe_release() {
  SOURCE_DATE_EPOCH=1700000000 bash "$(dirname "$sign")/describe.sh" "$1" 9.9.9 0123456789abcdef "$2" "$3" >"$1/RELEASE.md"
}

# Lists the folder's files in SHA256SUMS, as a release does.
list_sums() {
  (cd "$1" && find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort |
     xargs -d '\n' sha256sum >SHA256SUMS)
}

# Lists the folder's files in SHA256SUMS and signs it with the key given.
seal_release() {
  list_sums "$1"
  sign_sums "$1" "$2"
}

# Signs SHA256SUMS as it stands.
sign_sums() {
  rm -f "$1/SHA256SUMS.asc"
  env ORVANNE_GPG_KEY="$2" bash "$sign" openpgp "$1/SHA256SUMS" >/dev/null 2>&1 || die "could not sign the test release's checksums"
}

test_check_release() {
  local dist="$scratch/dist" key check_release
  key="$(fingerprint test@orvanne.example)"
  check_release="$(dirname "$sign")/check.sh"
  make_release "$dist" "$key"

  expect 0 "a whole release checks, its signatures verified against the authority" \
    bash "$check_release" "$dist" --ca "$trusted/ca.pem"
  check "the check counts the installer and the zip's two files" grep -q 'all 3 Windows files' "$log"
  expect 0 "a whole release checks without the authority" bash "$check_release" "$dist"
  check "without the authority, the check says the chains were not verified" grep -q 'carry a signature (not verified' "$log"
  expect fail "a release signed by another authority fails against the publisher's" \
    bash "$check_release" "$dist" --ca "$untrusted/ca.pem"

  flip_byte "$dist/orvanne-tools-9.9.9.tar.xz" 3
  expect fail "a byte changed in a download fails the check" bash "$check_release" "$dist"
  check "the check names the changed download" grep -q 'orvanne-tools-9.9.9.tar.xz: FAILED' "$log"

  make_release "$dist" "$key"
  echo "left over" >"$dist/notes.txt"
  expect fail "a file that SHA256SUMS does not list fails the check" bash "$check_release" "$dist"
  check "the check names the unlisted file" grep -q 'does not list: notes.txt' "$log"

  make_release "$dist" "$key"
  rm "$dist/orvanne-tools-9.9.9.tar.xz"
  expect fail "a listed file missing from the folder fails the check" bash "$check_release" "$dist"

  make_release "$dist" "$key"
  make_source "$dist/orvanne-tools-9.9.9.tar.xz" "the source, changed"
  list_sums "$dist"
  expect fail "checksums listed again without a new signature fail the check" bash "$check_release" "$dist"
  check "the check says that SHA256SUMS.asc does not verify" grep -q 'SHA256SUMS.asc does not verify' "$log"

  make_release "$dist" "$key"
  echo "beside the release" >"$scratch/outside.txt"
  printf '%s  ../outside.txt\n' "$(sha256sum "$scratch/outside.txt" | cut -c1-64)" >>"$dist/SHA256SUMS"
  sign_sums "$dist" "$key"
  expect fail "a checksum of a file outside the folder fails the check" bash "$check_release" "$dist"
  check "the check refuses the line naming a file outside the folder" grep -q 'not a checksum and a file name of the folder' "$log"

  # A library of the zip left unsigned: a broken signing, with or without the authority.
  make_release "$dist" "$key"
  cp "$scratch/program/unsigned.exe" "$scratch/zip-content/orvanne-tools/platforms/qwindows.dll"
  rm "$dist/orvanne-tools-9.9.9-windows-x64.zip"
  (cd "$scratch/zip-content" && zip -q -r "$dist/orvanne-tools-9.9.9-windows-x64.zip" orvanne-tools)
  seal_release "$dist" "$key"
  expect fail "one unsigned library in the zip fails the check" bash "$check_release" "$dist"
  check "the check names the unsigned library" grep -q 'orvanne-tools/platforms/qwindows.dll' "$log"
  expect fail "one unsigned library in the zip fails the check against the authority" \
    bash "$check_release" "$dist" --ca "$trusted/ca.pem"

  # Each download has its bill of materials, valid, giving its checksum.
  make_release "$dist" "$key"
  rm "$dist/orvanne-tools-9.9.9.tar.xz.cdx.json"
  seal_release "$dist" "$key"
  expect fail "a download without its bill of materials fails the check" bash "$check_release" "$dist"
  check "the check names the download without a bill" \
    grep -q 'orvanne-tools-9.9.9.tar.xz has no bill of materials' "$log"
  make_release "$dist" "$key"
  make_source "$dist/orvanne-tools-9.9.9.tar.xz" "another source"
  seal_release "$dist" "$key"
  expect fail "a bill that gives its download another checksum fails the check" bash "$check_release" "$dist"
  check "the check names the bill and the download" \
    grep -q 'orvanne-tools-9.9.9.tar.xz.cdx.json: gives orvanne-tools-9.9.9.tar.xz another SHA-256' "$log"
  make_release "$dist" "$key"
  sed -i 's/"SHA-256"/"SHA-999"/' "$dist/orvanne-tools-9.9.9-windows-x64.cdx.json"
  seal_release "$dist" "$key"
  expect fail "a bill that is not valid CycloneDX fails the check" bash "$check_release" "$dist"
  check "the check says which bill is not valid" grep -q 'windows-x64.cdx.json: not valid CycloneDX' "$log"

  # RELEASE.md must say what was signed.
  make_release "$dist" "$key"
  describe_release "$dist" false true
  seal_release "$dist" "$key"
  expect fail "signed Windows files that RELEASE.md calls unsigned fail the check" bash "$check_release" "$dist"
  check "the check says RELEASE.md is wrong about Authenticode" \
    grep -q 'RELEASE.md says the release is not signed with Authenticode, but it is' "$log"
  make_release "$dist" "$key"
  rm "$dist/SHA256SUMS.asc"
  expect fail "checksums without the signature that RELEASE.md promises fail the check" bash "$check_release" "$dist"
  check "the check says RELEASE.md is wrong about OpenPGP" \
    grep -q 'RELEASE.md says the release is signed with OpenPGP, but it is not' "$log"
  make_release "$dist" "$key"
  rm "$dist/RELEASE.md"
  seal_release "$dist" "$key"
  expect fail "a release without RELEASE.md fails the check" bash "$check_release" "$dist"

  # An unsigned release, as made without keys, is whole; one that says it is
  # signed is not.
  rm -rf "$dist" "$scratch/zip-content"
  mkdir -p "$dist" "$scratch/zip-content/orvanne-tools"
  cp "$scratch/program/unsigned.exe" "$dist/orvanne-tools-9.9.9-windows-x64.exe"
  cp "$scratch/program/unsigned.exe" "$scratch/zip-content/orvanne-tools/orvanne_tools.exe"
  (cd "$scratch/zip-content" && zip -q -r "$dist/orvanne-tools-9.9.9-windows-x64.zip" orvanne-tools)
  make_bills "$dist"
  describe_release "$dist" false false
  list_sums "$dist"
  expect 0 "an unsigned release checks" bash "$check_release" "$dist"
  check "the check says the Windows files are not signed" grep -q 'none of the 2 Windows files is signed' "$log"
  describe_release "$dist" true false
  list_sums "$dist"
  expect fail "unsigned Windows files that RELEASE.md calls signed fail the check" bash "$check_release" "$dist"
  check "the check says RELEASE.md is wrong about the unsigned files" \
    grep -q 'RELEASE.md says the release is signed with Authenticode, but it is not' "$log"
  expect 2 "an authority file that does not exist is an error" bash "$check_release" "$dist" --ca "$scratch/missing.pem"
}

program_to_sign "${1:-}"
trusted="$scratch/trusted"
untrusted="$scratch/untrusted"
orvanne_throwaway_authority "$trusted" "Orvanne Tools test authority"
orvanne_throwaway_authority "$untrusted" "Untrusted test authority"
orvanne_throwaway_signer "$trusted"
orvanne_throwaway_signer "$untrusted"
mapfile -t signing_variables < <(signing_env "$trusted")

test_authenticode
test_configured
test_missing_tools
test_openpgp
test_check_release

if [ "$failures" -gt 0 ]; then
  die "$failures of $checks checks failed"
fi
echo "signing_test: all $checks checks passed ($(osslsigncode --version 2>/dev/null | head -n 1 | cut -d, -f1), $(gpg --version | head -n 1)): Authenticode signing (SHA-256, name, URL), verification, SOURCE_DATE_EPOCH as signing time, same bytes twice, re-signing, tampered code, untrusted authority, failed signing or time-stamp leaving the file; configured; missing tools; OpenPGP signing and verification, changed file, passphrase file; a release's check, its bills of materials included"
