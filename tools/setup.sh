# shellcheck shell=bash
# Sourced by run.sh and test.sh: announces the steps of a run, installs what
# building, running and testing need on Debian 12 or 13 (only when something
# is missing; every name below exists on both), and configures a build folder.

# What building and running the program take, and the virtual display (through
# tools/test_desktop.sh), keys and picture of run.sh without a display.
ORVANNE_PACKAGES=(
  g++ cmake make pkg-config qt6-base-dev libgl-dev
  librsvg2-bin qt6-translations-l10n fonts-noto-color-emoji fonts-liberation2
  xvfb x11-utils imagemagick xdotool python3 util-linux
)
# What the tests take on top, installed by test.sh only.
ORVANNE_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev  # GoogleTest, Google Benchmark
  reuse  # the licence of every file (reuse lint); Node.js comes too (orvanne_node_packages)
  libmpfr-dev  # the exact reference of the loan power's tests
  clang libclang-rt-dev  # fuzzing
  libx11-dev locales     # a test's X client; the French locale
  dpkg-dev file desktop-file-utils lintian appstream  # package check
  git diffoscope-minimal  # the package built twice from the checkout's files, and what differs
  mmdebstrap  # a scratch Debian root: the wait for a busy package manager, tested there
  weston qt6-wayland mutter  # Wayland tests: weston, and mutter, GNOME's compositor
  dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 openbox  # accessibility bus test: D-Bus session, at-spi2-core's bus, libatspi for Python, window manager
  # Desktop tests (with openbox above): GNOME's and qt6ct's platform themes
  qt6-gtk-platformtheme qt6ct
)

# The Windows edition (tools/windows.sh, tools/release/): the cross compiler,
# Wine, GoogleTest's source and the fonts of the Wine prefix
# (tools/windows/prepare_prefix.sh), this machine's compiler and GoogleTest (for
# the Linux build that the Windows tests compare with), and the signing tools.
ORVANNE_WINDOWS_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest util-linux
  fonts-liberation2 fonts-noto-color-emoji g++ libgtest-dev
  osslsigncode gnupg openssl zip unzip  # the signing test and a release's check, with throwaway keys
  mmdebstrap  # the signing settings through sudo, tested in a scratch Debian root
  python3 qt6-translations-l10n nsis  # the notices' and bills' scripts, and the notices' test of the catalogue's and NSIS's terms
)
# With Qt for Windows: Qt's source, its unpacking (dpkg-dev) and patching, the
# host's Qt tools of the same version, Qt's French catalogue, the icon's
# rendering, NSIS, the session's stand-in pictographs, display, window
# manager, keys, picture and unzip, and the release's build twice from the
# checkout's files (git) and the comparison of the two.
ORVANNE_WINDOWS_QT_PACKAGES=(
  dpkg-dev xz-utils patch qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  librsvg2-bin python3 fonts-symbola nsis xvfb x11-utils openbox xdotool imagemagick unzip
  git diffoscope-minimal
)

# Node.js and npm, for the validator of the bills of materials
# (tools/release/sbom_validate.sh), as words for apt: none where npm is already
# there, whichever package brought it (Debian's npm would conflict with a
# Node.js that bundles its own).
orvanne_node_packages() {
  command -v npm >/dev/null 2>&1 || echo nodejs npm
}

# Announces one step on one line, in French: orvanne_step <n> <of> <what>.
orvanne_step() {
  printf '\n==> Étape %s/%s : %s\n' "$1" "$2" "$3"
}

orvanne_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The same, with the variables named (separated by spaces) keeping their values
# here: sudo's env_reset keeps none of an account's own, so they are handed to
# env as words of the command. Unset ones stay unset.
#   orvanne_as_root_env "SOURCE_DATE_EPOCH ORVANNE_SIGN_CERT" command...
orvanne_as_root_env() {
  local names="$1" name kept=()
  shift
  for name in $names; do
    [[ "$name" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "orvanne_as_root_env: not a variable name: $name" >&2; return 2; }
    [ -z "${!name+set}" ] || kept+=("$name=${!name}")
  done
  orvanne_as_root env "${kept[@]}" "$@"
}

# What this source is, in a git checkout or in an unpacked source archive (a
# release's orvanne-tools-<version>.tar.xz, `git archive`), which has no
# history: git archive writes the commit and its time into
# tools/release/archive.txt. orvanne_source_commit prints "<commit> <time>";
# it fails, saying so, where neither tells.
orvanne_source_commit() {
  if [ -e "$ORVANNE_ROOT/.git" ]; then
    git -C "$ORVANNE_ROOT" log -1 --format='%H %ct'
    return
  fi
  local commit time
  commit="$(sed -n 's/^commit \([0-9a-f]\{40\}\)$/\1/p' "$ORVANNE_ROOT/tools/release/archive.txt" 2>/dev/null)"
  time="$(sed -n 's/^time \([0-9]\{1,\}\)$/\1/p' "$ORVANNE_ROOT/tools/release/archive.txt" 2>/dev/null)"
  if [ -z "$commit" ] || [ -z "$time" ]; then
    echo "❌ $ORVANNE_ROOT n'est ni un dépôt git ni une archive source faite par git archive : impossible de dire de quel commit il vient." >&2
    return 1
  fi
  echo "$commit $time"
}
# The project's own files, NUL-separated, relative to its folder: git's list in a
# checkout (its ignored files left out, its new ones in); in a source archive,
# every file but what builds and runs made (the patterns of .gitignore).
orvanne_source_files() {
  if [ -e "$ORVANNE_ROOT/.git" ]; then
    git -C "$ORVANNE_ROOT" ls-files -z --cached --others --exclude-standard
    return
  fi
  (cd "$ORVANNE_ROOT" &&
     find . \( -path './build*' -o -path ./out -o -path ./dist -o -name .cache -o -name __pycache__ \) -prune \
       -o -type f ! -name '*.pyc' ! -name '*.swp' ! -name compile_commands.json -printf '%P\0' | LC_ALL=C sort -z)
}

# apt-get with the words given, as root or through sudo, non-interactive, waiting
# for the package manager while another program holds it: unattended-upgrades
# at a machine's first boot, a software centre, another apt-get. apt takes its
# locks before it changes anything and, when one is held, ends at once saying so
# (in the user's language, but naming the lock's file): then it is run again,
# every few seconds, after saying once which program holds it, up to
# ORVANNE_APT_LOCK_WAIT seconds (10 minutes by default). Past that, the run
# stops with a sentence saying who holds it and what to do.
orvanne_apt_get() {
  local limit="${ORVANNE_APT_LOCK_WAIT:-600}" started=$SECONDS said=false errors status holder pid name patience
  patience="$((limit / 60)) min"
  [ $((limit % 60)) -eq 0 ] || patience="$limit s"
  errors="$(mktemp "${TMPDIR:-/tmp}/orvanne-apt.XXXXXX")"
  while true; do
    status=0
    orvanne_as_root env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -qE '/var/lib/dpkg/lock|/var/lib/apt/lists/lock|/var/cache/apt/archives/lock' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    # Who holds it: apt names the process ("process 1234 (apt-get)"), in any
    # language; its name comes from /proc when apt gives none.
    holder="un autre programme"
    pid="$(grep -oE '/var/(lib|cache)/[a-z/-]*lock[^0-9]*[0-9]+' "$errors" | grep -oE '[0-9]+$' | head -n 1)"
    if [ -n "$pid" ]; then
      name="$(cat "/proc/$pid/comm" 2>/dev/null)" || name=""
      holder="un autre programme (${name:+$name, }processus $pid)"
    fi
    if [ $((SECONDS - started)) -ge "$limit" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      echo "❌ Depuis plus de $patience, ${holder} installe des paquets et tient le gestionnaire de paquets : attendez qu'il ait fini (ou, s'il est bloqué, arrêtez-le), puis relancez « bash ${0#"${ORVANNE_ROOT:-}/"} »." >&2
      return 1
    fi
    if ! "$said"; then
      echo "⏳ ${holder^} installe des paquets : attente de la fin (au plus $patience)…"
      said=true
    fi
    sleep 5
  done
}

# Stops the run at once, with one sentence saying what to run as root, when the
# installation needs root and this account is neither root nor allowed sudo.
orvanne_require_root() {
  local commands="$1"
  if [ "$(id -u)" -eq 0 ]; then return 0; fi
  # sudo -v asks a password unless every rule of the account waives it: a rule
  # without a password beside the sudo group's is tried first.
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || sudo -v; }; then return 0; fi
  echo "❌ Il manque des paquets et ce compte n'est ni root ni autorisé à utiliser sudo : en root (par exemple après « su - »), lancez « ${commands} », puis relancez « bash tools/$(basename "$0") »." >&2
  exit 1
}

# How many packages a step installs, in French: "de 1 paquet Debian et de ses
# dépendances", "de 3 paquets Debian et de leurs dépendances".
orvanne_packages_said() {
  if [ "$1" -eq 1 ]; then
    echo "de 1 paquet Debian et de ses dépendances"
  else
    echo "de $1 paquets Debian et de leurs dépendances"
  fi
}

# Installs, as root or through sudo, those of the Debian packages named that are
# missing, as step <n> of <of>: orvanne_install_missing <n> <of> <package>...
orvanne_install_missing() {
  local step="$1" of="$2" missing=() package
  shift 2
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    orvanne_step "$step" "$of" "paquets : tout est déjà installé"
    return 0
  fi
  orvanne_require_root "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  orvanne_step "$step" "$of" "paquets : installation $(orvanne_packages_said "${#missing[@]}")"
  orvanne_apt_get update -q
  orvanne_apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# The first step of run.sh and test.sh: orvanne_install_packages <n> <of> [tests].
# With "tests", the test packages and the French locale too.
orvanne_install_packages() {
  local step="$1" of="$2" tests="${3:-}"
  local missing=() commands=() wanted=("${ORVANNE_PACKAGES[@]}")
  if [ "$tests" = tests ]; then
    wanted+=("${ORVANNE_TEST_PACKAGES[@]}")
    local node
    read -r -a node <<<"$(orvanne_node_packages)"
    wanted+=("${node[@]}")
  fi
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  # The number texts are tested under a French locale too.
  local need_locale=false
  if [ "$tests" = tests ] && ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
    need_locale=true
  fi

  if [ "${#missing[@]}" -eq 0 ] && ! "$need_locale"; then
    orvanne_step "$step" "$of" "paquets : tout est déjà installé"
    return 0
  fi
  if [ "${#missing[@]}" -gt 0 ]; then
    commands+=("apt-get update && apt-get install -y --no-install-recommends ${missing[*]}")
  fi
  if "$need_locale"; then
    commands+=("echo 'fr_FR.UTF-8 UTF-8' >> /etc/locale.gen && locale-gen")
  fi
  local joined
  joined="$(printf ' && %s' "${commands[@]}")"
  orvanne_require_root "${joined# && }"

  if [ "${#missing[@]}" -gt 0 ]; then
    # What a first run downloads and takes on disk: docs/figures.md.
    local note=""
    if [[ " ${missing[*]} " == *" qt6-base-dev "* || " ${missing[*]} " == *" clang "* ]]; then
      note=" (premier lancement : quelques minutes ; téléchargement et place sur le disque : voir docs/figures.md)"
    fi
    orvanne_step "$step" "$of" "paquets : installation $(orvanne_packages_said "${#missing[@]}")${note}"
    orvanne_apt_get update -q
    orvanne_apt_get install -y -q --no-install-recommends "${missing[@]}"
  else
    orvanne_step "$step" "$of" "paquets : tout est déjà installé, sauf la langue fr_FR.UTF-8"
  fi
  if "$need_locale"; then
    orvanne_as_root sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | orvanne_as_root tee -a /etc/locale.gen >/dev/null
    orvanne_as_root locale-gen
  fi
}

# Configures the build folder of one of CMakePresets.json's presets, showing only
# warnings and errors: orvanne_configure <preset> [cmake options...].
orvanne_configure() {
  (cd "$ORVANNE_ROOT" && cmake --preset "$@" --log-level=NOTICE)
}

# Builds the targets of a preset (all by default) on every core:
# orvanne_build <preset> [cmake --build options...].
orvanne_build() {
  (cd "$ORVANNE_ROOT" && cmake --build --preset "$@" -j "$(nproc)")
}

# Runs the tests of a preset on every core, with the ctest options given:
# orvanne_run_ctest <preset> [ctest options...]. With ORVANNE_REQUIRE_ALL=1 (test.sh, which has
# installed every tool) a test that ctest reports skipped fails the run.
orvanne_run_ctest() {
  local preset="$1" log status=0
  shift
  log="$(mktemp)"
  (cd "$ORVANNE_ROOT" && ctest --preset "$preset" -j "$(nproc)" "$@") 2>&1 | tee "$log" || status=$?
  if [ "$status" -eq 0 ] && [ "${ORVANNE_REQUIRE_ALL:-0}" = 1 ] && grep -q '(Skipped)' "$log"; then
    echo "❌ Des tests ont été sautés alors que tout est installé : $(grep '(Skipped)' "$log" | tr -s ' \t' ' ')" >&2
    status=1
  fi
  rm -f "$log"
  return "$status"
}

# Runs the tests of a preset: orvanne_ctest <preset>. As root, all at once. Run by
# another account, the tests labelled "root" (cases that take root's rights
# through sudo, tools/as_root.sh) come after the others; with
# ORVANNE_ROOT_TESTS_LAST=1 (test.sh) they are left for orvanne_root_ctest, at
# the very end of the run.
orvanne_ctest() {
  local preset="$1"
  if [ "$(id -u)" -eq 0 ]; then
    orvanne_run_ctest "$preset"
    return
  fi
  orvanne_run_ctest "$preset" -LE '^root$' || return
  if [ "${ORVANNE_ROOT_TESTS_LAST:-0}" != 1 ]; then
    orvanne_root_ctest "$preset"
  fi
}

# Makes sure that `sudo -n` runs commands for this account: at once when sudo
# needs no password, or once the password has been asked on the terminal.
# Otherwise says, in French, what the tests that need root ask for, and fails.
# orvanne_sudo_ready [what sudo is for, when more than those tests] [what it is
# for, instead of those tests].
orvanne_sudo_ready() {
  local what="${2:-les cas qui demandent les droits de root (fichiers de périphériques, un autre utilisateur, des montages)}"
  local script="bash tools/$(basename "$0")"
  if ! command -v sudo >/dev/null 2>&1; then
    echo "❌ sudo n'est pas installé, et ${what} passent par lui : lancez « ${script} » en root, ou installez sudo et donnez-en le droit à ce compte." >&2
    return 1
  fi
  if sudo -n true 2>/dev/null; then
    return 0
  fi
  if (: </dev/tty) 2>/dev/null; then
    echo "sudo demande le mot de passe de ce compte, une seule fois, pour ${1:+$1 et }${what}."
    if sudo -v; then
      return 0
    fi
    echo "❌ sudo a refusé : ${what} demandent un compte autorisé à utiliser sudo, ou root (« ${script} » en root)." >&2
    return 1
  fi
  echo "❌ ${what^} passent par « sudo -n », qui demande ici un mot de passe, et aucun terminal ne permet de le demander : relancez « ${script} » dans un terminal (sudo le demandera une fois), en root, ou depuis un compte qui a sudo sans mot de passe." >&2
  return 1
}

# For a run whose last tests go through `sudo -n`: asks sudo now, once if it needs
# a password (orvanne_sudo_ready, with what else it is for), then keeps that valid
# until the run ends, however long it takes: each use of sudo renews it, one a
# minute while the run lives.
orvanne_keep_sudo() {
  orvanne_sudo_ready "$@" || exit 1
  local run=$$
  (
    nap=""
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    while kill -0 "$run" 2>/dev/null; do
      sleep 60 &
      nap=$!
      wait "$nap"
      sudo -n true 2>/dev/null || exit 0
    done
  ) &
  orvanne_sudo_keeper=$!
  trap 'kill "$orvanne_sudo_keeper" 2>/dev/null' EXIT
}

# Runs the tests labelled "root" of each preset, with root's rights taken through
# sudo (asked once, first), and checks that they left no file of root's in the
# checkout: orvanne_root_ctest <preset>...
orvanne_root_ctest() {
  orvanne_sudo_ready || return 1
  local marker status=0 preset left
  marker="$(mktemp)"
  for preset in "$@"; do
    orvanne_run_ctest "$preset" -L '^root$' || { status=1; break; }
  done
  left="$(find "$ORVANNE_ROOT" -path "$ORVANNE_ROOT/.git" -prune -o -uid 0 -newer "$marker" -print)"
  rm -f "$marker"
  if [ -n "$left" ]; then
    echo "❌ Les cas lancés avec les droits de root ont laissé des fichiers de root dans le dossier du projet :" >&2
    printf '%s\n' "$left" >&2
    status=1
  fi
  return "$status"
}
