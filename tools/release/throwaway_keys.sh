# shellcheck shell=bash
# Sourced by the signing tests: throwaway keys, made with openssl in a scratch
# folder of the caller's, never for a real release.

orvanne_throwaway_fail() { echo "throwaway_keys: $*" >&2; exit 1; }

# orvanne_throwaway_authority DIR NAME: a self-signed authority, DIR/ca.pem and its key DIR/ca.key.
orvanne_throwaway_authority() {
  mkdir -p "$1"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1/ca.key" -out "$1/ca.pem" -days 3 \
    -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign >/dev/null 2>&1 || orvanne_throwaway_fail "openssl could not make the authority $2"
}

# orvanne_throwaway_signer DIR: a code-signing certificate issued by DIR's authority, followed
# by the authority as its chain in DIR/signer.pem; its key DIR/signer.key is
# protected by the passphrase in DIR/pass.
orvanne_throwaway_signer() {
  local dir="$1"
  echo "passphrase of $(basename "$dir")" >"$dir/pass"
  printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature extendedKeyUsage=codeSigning >"$dir/extensions"
  openssl req -newkey rsa:2048 -passout "file:$dir/pass" -keyout "$dir/signer.key" -out "$dir/signer.csr" \
    -subj "/CN=Orvanne Tools test signer" >/dev/null 2>&1 || orvanne_throwaway_fail "openssl could not make the signer's key of $dir"
  openssl x509 -req -in "$dir/signer.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 2 -extfile "$dir/extensions" -out "$dir/leaf.pem" >/dev/null 2>&1 \
    || orvanne_throwaway_fail "openssl could not issue the code-signing certificate of $dir"
  cat "$dir/leaf.pem" "$dir/ca.pem" >"$dir/signer.pem"
  grep -q 'ENCRYPTED PRIVATE KEY' "$dir/signer.key" || orvanne_throwaway_fail "the signer's key of $dir is not protected"
}

