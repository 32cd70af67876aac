# Sourced by run.sh and test.sh: installs what building, running and testing need
# on Debian 12, only when something is missing.

ORVANNE_PACKAGES=(
  g++ cmake make pkg-config qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev libx11-dev dpkg-dev file desktop-file-utils
  fonts-noto-color-emoji xvfb xauth x11-utils imagemagick xdotool python3 locales
  qt6-translations-l10n fonts-liberation2
)

orvanne_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

orvanne_install_packages() {
  local missing=()
  for package in "${ORVANNE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installation des paquets manquants : ${missing[*]}"
    orvanne_as_root apt-get update -q
    orvanne_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  # The number texts are tested under a French locale too.
  if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
    orvanne_as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | orvanne_as_root tee -a /etc/locale.gen >/dev/null
    orvanne_as_root locale-gen
  fi
}

orvanne_configure() {
  cmake -S "$ORVANNE_ROOT" -B "$ORVANNE_ROOT/build" "$@"
}
