#!/usr/bin/env bash
# Signs the release files: Authenticode for the Windows programs and installer
# (osslsigncode), a detached OpenPGP signature for the checksum list (gpg).
#
#   bash tools/release/sign.sh authenticode FILE...
#   bash tools/release/sign.sh verify-authenticode CAFILE FILE...
#   bash tools/release/sign.sh openpgp FILE...               (writes FILE.asc)
#   bash tools/release/sign.sh verify-openpgp FILE...        (reads FILE.asc)
#   bash tools/release/sign.sh apt-release RELEASE INRELEASE RELEASE.GPG
#       an apt repository's index, as reprepro's signing hook: RELEASE signed
#       inline into INRELEASE and, detached, into RELEASE.GPG
#   bash tools/release/sign.sh configured authenticode|openpgp
#
# Sourced, it defines orvanne_sign, which takes the same words:
#   source tools/release/sign.sh && orvanne_sign configured openpgp
#
# The keys never live in the repository: the environment names their files.
#   Authenticode: ORVANNE_SIGN_CERT   PEM certificate, followed by its chain if any
#                 ORVANNE_SIGN_KEY    PEM private key (RSA: an ECDSA signature is
#                                     random, so the signed file would differ
#                                     from one run to the next)
#                 ORVANNE_SIGN_PASS_FILE       optional: the key's passphrase
#                 ORVANNE_SIGN_TIMESTAMP_URL   optional: an RFC 3161 time-stamp server
#                 ORVANNE_SIGN_URL             optional: the program's web page
#   OpenPGP:      ORVANNE_GPG_KEY     key id, fingerprint or user id of a secret
#                                     key in the keyring of GNUPGHOME (or ~/.gnupg)
#                 ORVANNE_GPG_PASS_FILE        optional: the key's passphrase
# An empty variable counts as unset, as CI leaves a secret it does not hand out.
#
# Without a time-stamp server, SOURCE_DATE_EPOCH, when set, is the signature's
# signing time (osslsigncode's -time): the same file signed twice with the same
# key gives the same bytes. A time-stamped signature holds the server's own time
# and serial number, so it cannot be reproduced; it then keeps the real time.
#
# Exit status: 0 done; 1 a signature could not be made or checked, or a tool is
# missing; 2 a wrong command line or configuration. `configured` answers 0 when
# the kind's variables are set and usable, 1 when none is set (an unsigned
# release), 2 when they are set only partly or name a missing file.

# Says something on standard error, naming the script.
orvanne_sign_say() {
  echo "sign: $*" >&2
}

# Fails unless the command is installed, saying which Debian package has it.
orvanne_sign_need() {
  local command="$1" package="$2"
  command -v "$command" >/dev/null 2>&1 && return 0
  orvanne_sign_say "$command is not installed: as root, run \`apt-get install -y --no-install-recommends $package\`"
  return 1
}

# Succeeds when the variable, named by its first argument, is set and not empty.
orvanne_sign_set() {
  [ -n "${!1:-}" ]
}

# Fails with a message unless the variable names a readable regular file.
orvanne_sign_readable() {
  local variable="$1"
  if [ ! -f "${!variable}" ] || [ ! -r "${!variable}" ]; then
    orvanne_sign_say "$variable names ${!variable}, which is not a readable file"
    return 1
  fi
}

# configured authenticode: 0, 1 or 2 as said above. The passphrase file counts
# as part of the set: left alone, it means the certificate or key went missing.
orvanne_sign_configured_authenticode() {
  local variable given=()
  for variable in ORVANNE_SIGN_CERT ORVANNE_SIGN_KEY ORVANNE_SIGN_PASS_FILE; do
    orvanne_sign_set "$variable" && given+=("$variable")
  done
  [ "${#given[@]}" -eq 0 ] && return 1
  for variable in ORVANNE_SIGN_CERT ORVANNE_SIGN_KEY; do
    if ! orvanne_sign_set "$variable"; then
      orvanne_sign_say "Authenticode signing is set up only partly (${given[*]}): $variable is missing"
      return 2
    fi
  done
  for variable in "${given[@]}"; do
    orvanne_sign_readable "$variable" || return 2
  done
  return 0
}

# configured openpgp: 0, 1 or 2. The key must be a secret key of the keyring,
# so that a wrong name or keyring shows before anything is signed.
orvanne_sign_configured_openpgp() {
  if ! orvanne_sign_set ORVANNE_GPG_KEY; then
    if orvanne_sign_set ORVANNE_GPG_PASS_FILE; then
      orvanne_sign_say "OpenPGP signing is set up only partly: ORVANNE_GPG_PASS_FILE without ORVANNE_GPG_KEY"
      return 2
    fi
    return 1
  fi
  if orvanne_sign_set ORVANNE_GPG_PASS_FILE; then
    orvanne_sign_readable ORVANNE_GPG_PASS_FILE || return 2
  fi
  orvanne_sign_need gpg gnupg || return 2
  if ! gpg --batch --list-secret-keys -- "$ORVANNE_GPG_KEY" >/dev/null 2>&1; then
    orvanne_sign_say "ORVANNE_GPG_KEY is $ORVANNE_GPG_KEY, which is no secret key of the keyring in ${GNUPGHOME:-~/.gnupg}"
    return 2
  fi
}

# Signing needs a whole configuration: unset is as wrong as partly set here.
orvanne_sign_require() {
  local kind="$1" status=0
  "orvanne_sign_configured_$kind" || status=$?
  if [ "$status" -eq 1 ]; then
    case "$kind" in
      authenticode) orvanne_sign_say "nothing to sign with: set ORVANNE_SIGN_CERT and ORVANNE_SIGN_KEY" ;;
      openpgp) orvanne_sign_say "nothing to sign with: set ORVANNE_GPG_KEY" ;;
    esac
    return 2
  fi
  return "$status"
}

# osslsigncode's options but for the files: the same for every file.
orvanne_sign_authenticode_options() {
  local -n options_="$1"
  options_=(-certs "$ORVANNE_SIGN_CERT" -key "$ORVANNE_SIGN_KEY" -h sha256 -n "Orvanne Tools")
  # Read from its file by osslsigncode: a passphrase on a command line would
  # show in the process list.
  if orvanne_sign_set ORVANNE_SIGN_PASS_FILE; then
    options_+=(-readpass "$ORVANNE_SIGN_PASS_FILE")
  fi
  if orvanne_sign_set ORVANNE_SIGN_URL; then
    options_+=(-i "$ORVANNE_SIGN_URL")
  fi
  if orvanne_sign_set ORVANNE_SIGN_TIMESTAMP_URL; then
    options_+=(-ts "$ORVANNE_SIGN_TIMESTAMP_URL")
  elif orvanne_sign_set SOURCE_DATE_EPOCH; then
    if [[ ! "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]]; then
      orvanne_sign_say "SOURCE_DATE_EPOCH is $SOURCE_DATE_EPOCH, not a number of seconds"
      return 2
    fi
    options_+=(-time "$SOURCE_DATE_EPOCH")
  fi
}

# Signs one file in place. Everything is written in a scratch folder beside the
# file (the same file system, so that the last move is a rename): the file is
# either the old one or the whole signed one, never half of it. A signature
# already there is removed first, then the file is signed afresh: signing again
# (a release step run twice) gives what signing the unsigned file gives, where
# osslsigncode would otherwise replace or, with -nest, add a signature.
# A subshell, for its trap.
orvanne_sign_authenticode_file() (
  file="$1"
  shift
  if [ ! -f "$file" ] || [ ! -w "$file" ]; then
    orvanne_sign_say "$file is not a file this account may write"
    exit 1
  fi
  work="$(mktemp -d "$(dirname -- "$file")/.$(basename -- "$file").signing.XXXXXX")" || exit 1
  trap 'rm -rf -- "$work"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  input="$file"
  if osslsigncode extract-signature -in "$file" -out "$work/old-signature" >/dev/null 2>&1; then
    if ! osslsigncode remove-signature -in "$file" -out "$work/unsigned" >"$work/log" 2>&1; then
      cat "$work/log" >&2
      orvanne_sign_say "$file: could not remove its signature"
      exit 1
    fi
    orvanne_sign_say "$file was signed already: its signature is replaced"
    input="$work/unsigned"
  fi
  if ! osslsigncode sign "$@" -in "$input" -out "$work/signed" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    orvanne_sign_say "$file: osslsigncode could not sign it; the file is left as it was"
    exit 1
  fi
  chmod --reference="$file" -- "$work/signed" || exit 1
  mv -f -- "$work/signed" "$file" || exit 1
  echo "sign: $file: signed (Authenticode, SHA-256)"
)

orvanne_sign_authenticode() {
  local file options=()
  [ "$#" -gt 0 ] || { orvanne_sign_say "authenticode: no file to sign"; return 2; }
  orvanne_sign_require authenticode || return
  orvanne_sign_need osslsigncode osslsigncode || return
  orvanne_sign_authenticode_options options || return
  for file in "$@"; do
    orvanne_sign_authenticode_file "$file" "${options[@]}" || return
  done
}

# Checks each file's signature and chain against the CA file; tries every file,
# fails if any fails.
orvanne_sign_verify_authenticode() {
  local ca="${1:-}" file log failed=0
  [ "$#" -ge 2 ] || { orvanne_sign_say "verify-authenticode: a CA file and at least one file are needed"; return 2; }
  shift
  if [ ! -f "$ca" ] || [ ! -r "$ca" ]; then
    orvanne_sign_say "$ca is not a readable CA file"
    return 2
  fi
  orvanne_sign_need osslsigncode osslsigncode || return
  for file in "$@"; do
    if log="$(osslsigncode verify -CAfile "$ca" -in "$file" 2>&1)"; then
      echo "sign: $file: Authenticode signature verified"
    else
      printf '%s\n' "$log" >&2
      orvanne_sign_say "$file: the Authenticode signature does not verify against $ca"
      failed=1
    fi
  done
  return "$failed"
}

# Writes FILE.asc through a temporary file beside it, moved into place when gpg
# succeeded: a failed run leaves no truncated signature behind. A subshell, for
# its trap.
orvanne_sign_openpgp_file() (
  file="$1"
  shift
  [ -f "$file" ] || { orvanne_sign_say "$file is not a file"; exit 1; }
  partial="$(mktemp "$file.asc.XXXXXX")" || exit 1
  trap 'rm -f -- "$partial"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! gpg "$@" --output "$partial" -- "$file"; then
    orvanne_sign_say "$file: gpg could not sign it"
    exit 1
  fi
  chmod 644 -- "$partial" || exit 1
  mv -f -- "$partial" "$file.asc" || exit 1
  echo "sign: $file.asc: written (OpenPGP, detached, armoured)"
)

orvanne_sign_openpgp() {
  local file options
  [ "$#" -gt 0 ] || { orvanne_sign_say "openpgp: no file to sign"; return 2; }
  orvanne_sign_require openpgp || return
  options=(--batch --yes --local-user "$ORVANNE_GPG_KEY" --detach-sign --armor)
  if orvanne_sign_set ORVANNE_GPG_PASS_FILE; then
    options+=(--pinentry-mode loopback --passphrase-file "$ORVANNE_GPG_PASS_FILE")
  fi
  for file in "$@"; do
    orvanne_sign_openpgp_file "$file" "${options[@]}" || return
  done
}

# Checks FILE.asc against FILE with the keys of the keyring: gpg answers 0 for a
# good signature only, and refuses a FILE.asc that is not a detached signature.
orvanne_sign_verify_openpgp() {
  local file log failed=0
  [ "$#" -gt 0 ] || { orvanne_sign_say "verify-openpgp: no file to check"; return 2; }
  orvanne_sign_need gpg gnupg || return
  for file in "$@"; do
    if log="$(gpg --batch --verify -- "$file.asc" "$file" 2>&1)"; then
      echo "sign: $file: OpenPGP signature verified"
    else
      printf '%s\n' "$log" >&2
      orvanne_sign_say "$file: its signature $file.asc does not verify"
      failed=1
    fi
  done
  return "$failed"
}

# The two signatures apt reads of a suite's Release file, each written whole or
# not at all.
orvanne_sign_apt_release() {
  [ "$#" -eq 3 ] || { orvanne_sign_usage; return; }
  local release="$1" inline="$2" detached="$3" options target mode
  orvanne_sign_require openpgp || return
  options=(--batch --yes --local-user "$ORVANNE_GPG_KEY")
  if orvanne_sign_set ORVANNE_GPG_PASS_FILE; then
    options+=(--pinentry-mode loopback --passphrase-file "$ORVANNE_GPG_PASS_FILE")
  fi
  for target in "$inline" "$detached"; do
    mode=--clearsign
    [ "$target" = "$detached" ] && mode="--detach-sign --armor"
    # shellcheck disable=SC2086 # two words for the detached signature
    if ! gpg "${options[@]}" $mode --output "$target.partial" -- "$release"; then
      rm -f -- "$target.partial"
      orvanne_sign_say "$release: gpg could not sign it"
      return 1
    fi
    mv -f -- "$target.partial" "$target" || return
  done
}

orvanne_sign_usage() {
  orvanne_sign_say "usage: sign.sh authenticode FILE... | verify-authenticode CAFILE FILE... | openpgp FILE... | verify-openpgp FILE... | apt-release RELEASE INRELEASE RELEASE.GPG | configured authenticode|openpgp"
  return 2
}

# The entry point, sourced or run: orvanne_sign COMMAND ARGUMENTS...
orvanne_sign() {
  local command="${1:-}"
  [ "$#" -gt 0 ] && shift
  case "$command" in
    authenticode) orvanne_sign_authenticode "$@" ;;
    verify-authenticode) orvanne_sign_verify_authenticode "$@" ;;
    openpgp) orvanne_sign_openpgp "$@" ;;
    verify-openpgp) orvanne_sign_verify_openpgp "$@" ;;
    apt-release) orvanne_sign_apt_release "$@" ;;
    configured)
      case "${1:-}" in
        authenticode | openpgp)
          [ "$#" -eq 1 ] || { orvanne_sign_usage; return; }
          "orvanne_sign_configured_$1"
          ;;
        *) orvanne_sign_usage ;;
      esac
      ;;
    *) orvanne_sign_usage ;;
  esac
}

# Run rather than sourced: the caller's shell keeps its own options when sourced,
# so the functions above check every status themselves instead of leaning on -e.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  orvanne_sign "$@"
fi
