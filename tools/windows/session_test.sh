#!/bin/bash
# The Windows delivery as a user meets it, under Wine on an X display of its own
# with a window manager, driven by real keys (xdotool):
#   bash tools/windows/session_test.sh <installer.exe> <portable.zip> <reference.csv> <amount> [picture.png]
#
#  1. The installer installs silently (/S), for this user alone: the program's
#     folder under %LOCALAPPDATA%\Programs, the Start-menu entry and the
#     uninstaller's registration.
#  2. The installed program starts with the focus on "Montant emprunté": the
#     amount typed there, then Return, calculates (at the default rate and
#     duration: the reference is the Linux export of that simulation).
#  3. Fichier > Exporter en Excel writes the schedule through Wine's save dialog;
#     the file is the reference (the Linux export of the same simulation) with
#     CR LF line endings. The program then ends by its Quitter entry, status 0.
#  4. The uninstaller, silent, leaves no file of drive C: and no registry key.
#  5. The portable zip, unpacked anywhere, starts the program the same way.
# With a picture path, the window after the calculation is saved there. With
# ORVANNE_QT_RECORD naming the record of the Qt build (the folder orvanne/ of
# its install), the installed folder's third-party notices are checked against
# it too (tools/windows/notices.py check: every file, the uninstaller included,
# named; every component compiled into its Qt named).
#
# The Wine prefix (tools/windows/wine_session.sh) and everything else live in
# the desktop's scratch folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${ORVANNE_DESKTOP_SCRATCH:-}" ]; then
  [ $# -ge 4 ] || { echo "usage: $0 <installer.exe> <portable.zip> <reference.csv> <amount> [picture.png]" >&2; exit 2; }
  args=()
  for file in "$1" "$2" "$3"; do
    case "$file" in /*) args+=("$file") ;; *) args+=("$PWD/$file") ;; esac
  done
  args+=("$4")
  if [ -n "${5:-}" ]; then
    case "$5" in /*) args+=("$5") ;; *) args+=("$PWD/$5") ;; esac
  fi
  exec bash "$here/../test_desktop.sh" --x11=1400x1000 --wm --needs xdotool,import,unzip -- \
    bash "${BASH_SOURCE[0]}" "${args[@]}"
fi

installer="$1" portable="$2" reference="$3" amount="$4" picture="${5:-}"
scratch="$ORVANNE_DESKTOP_SCRATCH"
title="${ORVANNE_WINDOW_TITLE:-Orvanne Tools v1.0.0}"

say() { echo "session Windows : $*"; }
fail() { echo "❌ session Windows : $*" >&2; exit 1; }

# shellcheck source=tools/windows/wine_session.sh
source "$here/wine_session.sh"
prepare_prefix
before="$(drive_c_listing)"

# 1. The silent install.
wine "$installer" /S
wineserver -w
installed="$local_appdata/Programs/Orvanne Tools"
for file in orvanne_tools.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll qt.conf \
            plugins/platforms/qwindows.dll translations/qtbase_fr.qm Désinstaller.exe; do
  [ -f "$installed/$file" ] || fail "l'installation n'a pas mis $file dans $installed"
done
for file in THIRD-PARTY-NOTICES.txt LICENSES/LGPL-3.0-only.txt LICENSES/GPL-3.0-only.txt; do
  [ -f "$installed/$file" ] || fail "l'installation n'a pas mis $file dans $installed"
done
if [ -n "${ORVANNE_QT_RECORD:-}" ]; then
  python3 "$here/notices.py" check --folder "$installed" --qt-record "$ORVANNE_QT_RECORD" ||
    fail "les avis de tiers du dossier installé ne couvrent pas tout ce qu'il contient"
fi
[ -f "$start_menu/Orvanne Tools.lnk" ] || fail "pas d'entrée « Orvanne Tools » dans le menu Démarrer ($start_menu)"
registered || fail "le désinstalleur n'est pas inscrit ($registry_key)"
say "installé sans droits d'administrateur dans $installed"

# 2. Focus on the amount at start: what is typed replaces it; Return calculates.
start_program "$installed/orvanne_tools.exe" "$title"
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "$amount"
xdotool key Return
sleep 1.5
if [ -n "$picture" ]; then
  import -window "$window" -strip -define png:exclude-chunks=date,time "$picture"
  say "image de la fenêtre : $picture"
fi

# 3. The export through the File menu and Wine's save dialog.
export_unix="$scratch/amortissement-windows.csv"
export_windows="$(winepath -w "$export_unix")"
xdotool key --clearmodifiers alt+f
sleep 1
xdotool key Down
sleep 0.5
xdotool key Return
window_of "Exporter" >/dev/null
sleep 0.5
# Wine's name box ignores Ctrl+A: End, then Shift+Home, selects the proposed name.
xdotool key End shift+Home
xdotool type --delay 30 "$export_windows"
xdotool key Return
success="$(window_of "Succès")"
# The box closes on the key's press: the key's release, sent after it, may find
# its window gone (BadWindow), which is no failure.
xdotool key --window "$success" Return 2>/dev/null || true
wait_for 10 test -s "$export_unix" || fail "aucun fichier écrit à $export_windows"
expected="$(sed 's/$/\r/' "$reference" | od -An -c | md5sum)"
[ "$(od -An -c "$export_unix" | md5sum)" = "$expected" ] ||
  { diff <(sed 's/$/\r/' "$reference" | od -c) <(od -c "$export_unix") | head -n 20 >&2
    fail "le fichier exporté diffère de l'export Linux en fins de ligne CR LF"; }
say "export : $(wc -l < "$export_unix") lignes, identique à l'export Linux en CR LF"
quit_program

# 4. The silent uninstall.
uninstall_completely "$installed" "$before"

# 5. The portable zip.
mkdir -p "$scratch/portable"
unzip -q "$portable" -d "$scratch/portable"
program="$(find "$scratch/portable" -name orvanne_tools.exe | head -n 1)"
[ -n "$program" ] || fail "pas de orvanne_tools.exe dans $portable"
start_program "$program" "$title"
quit_program
say "le programme du zip portable démarre et se ferme"
echo "✅ Session Windows sous Wine réussie."
