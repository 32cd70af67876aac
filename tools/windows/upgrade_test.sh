#!/bin/bash
# An installer run over an installed version, under Wine on an X display of its
# own with a window manager, silent (/S) or driven by real keys (xdotool):
#   bash tools/windows/upgrade_test.sh <older.exe> <older.zip> <newer.exe> <newer.zip>
#
# Real installers of two versions, named as releases name them
# (orvanne-tools-<version>-windows-x64.exe; tools/windows/newer_version.sh makes
# the newer one), each with its zip: the folder that an install of that version
# must hold. In one Wine prefix:
#  1. the older version installs silently; the program starts from its
#     Start-menu entry and stays open;
#  2. over it, the newer installer changes nothing while the program is open:
#     silent, it ends at once with exit code 4; shown, it asks to close the
#     program (the box's text and its two answers, Réessayer by default, read
#     back through Windows' calls: tools/windows/dialog_text.c), asks again on
#     Réessayer while the program is still open, and ends with 4 on Annuler.
#     The program is still running; closed, it starts again from its entry;
#  3. with the question on screen, the program is closed and Réessayer chosen:
#     the upgrade goes through its pages, and its last page starts the newer
#     program;
#  4. then: one uninstall entry, with the newer version; the installed files are
#     the newer zip's, byte for byte, and its uninstaller, nothing of the older
#     version's left; the Start-menu entry starts the newer program;
#  5. the older installer over the newer version: silent, it refuses with exit
#     code 3; shown, it asks first, « Non » by default, and Return leaves the
#     newer version as it was (3 again). Answered « Oui », it goes on to its
#     pages; if the program is started meanwhile, the question about the open
#     program comes when Installer is pressed, and Annuler still leaves the
#     newer version whole (4). Then, the program closed, the older version
#     replaces the newer one;
#  6. the newer installer, silent, over the older version: the upgrade, with
#     no question;
#  7. the uninstaller, silent, leaves no file of drive C: and no registry key.
# After each run that must change nothing, everything the installers write is
# compared with what was there before: each installed file's checksum, the
# registry key, the Start-menu entry.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${ORVANNE_DESKTOP_SCRATCH:-}" ]; then
  [ $# -eq 4 ] || { echo "usage: $0 <older.exe> <older.zip> <newer.exe> <newer.zip>" >&2; exit 2; }
  args=()
  for file in "$@"; do
    [ -f "$file" ] || { echo "❌ mise à jour Windows : pas de fichier $file" >&2; exit 1; }
    case "$file" in /*) args+=("$file") ;; *) args+=("$PWD/$file") ;; esac
  done
  exec bash "$here/../test_desktop.sh" --x11=1400x1000 --wm \
    --needs xdotool,unzip,x86_64-w64-mingw32-gcc -- bash "${BASH_SOURCE[0]}" "${args[@]}"
fi

older="$1" older_zip="$2" newer="$3" newer_zip="$4"
scratch="$ORVANNE_DESKTOP_SCRATCH"

say() { echo "mise à jour Windows : $*"; }
# Says what the screen shows too, once the prefix is there: the titles of the
# windows, and what the installer's say.
fail() {
  echo "❌ mise à jour Windows : $*" >&2
  if [ -f "$scratch/dialog_text.exe" ] && [ -d "${WINEPREFIX:-/nonexistent}" ]; then
    echo "fenêtres à l'écran :" >&2
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/^/  /' >&2 || true
    { dialogs "$caption"; dialogs "$wizard_caption"; } | sed 's/^/  /' >&2 || true
  fi
  exit 1
}

version_of() {
  local name
  name="$(basename "$1")"
  [[ "$name" =~ ^orvanne-tools-([0-9]+\.[0-9]+\.[0-9]+)-windows-x64\.exe$ ]] ||
    fail "$name n'est pas nommé comme un installateur publié (orvanne-tools-<version>-windows-x64.exe)"
  echo "${BASH_REMATCH[1]}"
}
older_version="$(version_of "$older")"
newer_version="$(version_of "$newer")"
[ "$older_version" != "$newer_version" ] || fail "les deux installateurs sont de la même version, $older_version"

# shellcheck source=tools/windows/wine_session.sh
source "$here/wine_session.sh"
# The installer's caption, the title of its questions; its window adds the
# page's subcaption, a space for every page (NSIS's Modern UI).
caption="Installation de Orvanne Tools"
wizard_caption="$caption "
nbsp=$'\u00a0'
open_question="Orvanne Tools est ouvert. Fermez-le, puis choisissez «${nbsp}Réessayer${nbsp}»${nbsp}; ou «${nbsp}Annuler${nbsp}» pour garder la version installée telle quelle."
downgrade_question="La version $newer_version d’Orvanne Tools, plus récente, est installée. La remplacer par la version $older_version, plus ancienne${nbsp}?\\n\\n«${nbsp}Non${nbsp}» la garde telle quelle."

# The reader of dialogs, and each zip's folder.
x86_64-w64-mingw32-gcc -municode -O2 -Wall -Wextra -Werror -o "$scratch/dialog_text.exe" "$here/dialog_text.c"
declare -A folder_of
for pair in "$older_version=$older_zip" "$newer_version=$newer_zip"; do
  mkdir -p "$scratch/zip-${pair%%=*}"
  unzip -q "${pair#*=}" -d "$scratch/zip-${pair%%=*}"
  folder_of[${pair%%=*}]="$(dirname "$(find "$scratch/zip-${pair%%=*}" -name orvanne_tools.exe | head -n 1)")"
  [ -f "${folder_of[${pair%%=*}]}/orvanne_tools.exe" ] || fail "pas de orvanne_tools.exe dans ${pair#*=}"
done

prepare_prefix
before="$(drive_c_listing)"
installed="$local_appdata/Programs/Orvanne Tools"
entry="$start_menu/Orvanne Tools.lnk"
uninstall_root='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# What the dialogs titled $1 say (dialog_text.c), without Windows' line ends.
dialogs() { wine "$scratch/dialog_text.exe" "$1" 2>/dev/null | tr -d '\r'; }
# The lines of the message box among them (its text and its buttons).
box_lines() { dialogs "$caption" | awk -F'\t' '$1 == "window" { box = ($2 == "box"); next } box'; }
box_up() { box_lines | grep -q '^text'; }
# Whether the installer's own window shows the text $1.
wizard_shows() { dialogs "$wizard_caption" | grep -qF "$1"; }
# Waits for the message box; checks its text, its buttons (identifier and
# caption, the default one marked) and that there are no others: $1 the text,
# $2 the answers' identifiers, the default one first marked "*" (e.g. "*4 2").
expect_box() {
  local text="$1" buttons="$2" lines expected id
  wait_for 60 box_up || fail "aucune question de l'installateur à l'écran"
  lines="$(box_lines)"
  [ "$(grep '^text' <<<"$lines" | cut -f2-)" = "$text" ] ||
    fail "la question dit : « $(grep "^text" <<<"$lines" | cut -f2-) » ; attendu : « $text »"
  expected=""
  for id in $buttons; do
    if [ "${id#\*}" != "$id" ]; then expected+="${id#\*} default"$'\n'; else expected+="$id"$'\n'; fi
  done
  [ "$(grep '^button' <<<"$lines" | awk -F'\t' '{ print $2 ($4 == "default" ? " default" : "") }')" = "${expected%$'\n'}" ] ||
    fail "les boutons de la question ne sont pas ceux attendus ($buttons) : $(grep '^button' <<<"$lines" | tr '\t\n' ' /')"
  say "question : « ${text//\\n/ } » ; boutons : $(grep '^button' <<<"$lines" | cut -f3 | paste -sd /)"
}
# The X windows titled with the installer's caption, smallest first: the
# message box, then the installer's own window (both bear its caption).
caption_windows() {
  local window
  for window in $(xdotool search --onlyvisible --name "^$caption ?\$" 2>/dev/null); do
    xdotool getwindowgeometry --shell "$window" 2>/dev/null |
      awk -F= -v w="$window" '$1 == "WIDTH" { width = $2 } $1 == "HEIGHT" { print width * $2, w }'
  done | sort -n | awk '{ print $2 }'
}
box_window() { caption_windows | head -n 1; }
wizard_window() { caption_windows | tail -n 1; }
# Presses keys in a window, activated first: $1 the window, then the keys.
keys_to() {
  local window="$1"
  shift
  bash "$wine_session_tools/x11_window.sh" act windowactivate --sync "$window" >/dev/null 2>&1 ||
    bash "$wine_session_tools/x11_window.sh" act windowfocus --sync "$window" >/dev/null
  sleep 0.3
  xdotool key --clearmodifiers "$@"
}
box_keys() { keys_to "$(box_window)" "$@"; }
wizard_keys() { keys_to "$(wizard_window)" "$@"; }
new_box() { local window; window="$(box_window)" && [ -n "$window" ] && [ "$window" != "$1" ]; }
# Runs an installer, silent, and checks its exit code: $1 the installer, $2 the
# code. Wine's start returns once the installer has ended (and with it the
# uninstaller it runs, waited for); Wine's server stays while the program runs.
silent_run() {
  local status=0
  timeout 300 wine "$1" /S || status=$?
  [ "$status" -ne 124 ] || fail "$(basename "$1") /S ne s'est pas terminé en 5 minutes"
  [ "$status" -eq "$2" ] || fail "$(basename "$1") /S : code de sortie $status ; attendu : $2"
}
# Starts an installer, shown, in the background: installer_pid.
installer_pid=""
start_installer() {
  wine "$1" &
  installer_pid=$!
}
# Waits for the installer started last to end, with exit code $1.
installer_ends_with() {
  local status=0
  wait_for 300 process_ended "$installer_pid" || fail "l'installateur ne s'est pas terminé en 5 minutes"
  wait "$installer_pid" || status=$?
  [ "$status" -eq "$1" ] || fail "l'installateur s'est terminé avec le code $status ; attendu : $1"
}

# Everything that the installers and uninstallers write: each installed file's
# checksum, the registry key, the Start-menu entry.
state() {
  if [ -d "$installed" ]; then
    (cd "$installed" && find . -print0 | LC_ALL=C sort -z |
       while IFS= read -r -d '' path; do
         if [ -f "$path" ]; then printf '%s %s\n' "$(sha256sum < "$path" | cut -c1-64)" "$path"
         else printf 'folder %s\n' "$path"; fi
       done)
  fi
  wine reg query "$registry_key" 2>/dev/null | tr -d '\r' || true
  if [ -f "$entry" ]; then sha256sum < "$entry"; fi
}
unchanged_since() {
  local now
  now="$(state)"
  [ "$now" = "$1" ] && return 0
  diff <(printf '%s\n' "$1") <(printf '%s\n' "$now") >&2 || true
  fail "$2 a changé l'installation"
}
# Checks that version $1 is what is installed, and it alone: one uninstall
# entry, with that version; the files of its zip, the same bytes, with the
# uninstaller, and no other; the Start-menu entry.
installed_is() {
  local version="$1" folder="${folder_of[$1]}" entries shown
  entries="$(wine reg query "$uninstall_root" /s 2>/dev/null | tr -d '\r' |
               grep -cE '^ +DisplayName +REG_SZ +Orvanne Tools$' || true)"
  [ "$entries" = 1 ] || fail "$entries entrées « Orvanne Tools » parmi les programmes installés ; attendu : 1"
  shown="$(wine reg query "$registry_key" /v DisplayVersion 2>/dev/null | tr -d '\r' |
             sed -n 's/^ *DisplayVersion *REG_SZ *//p')"
  [ "$shown" = "$version" ] || fail "la version inscrite est « $shown » ; attendu : $version"
  [ -f "$installed/Désinstaller.exe" ] || fail "pas de désinstalleur dans $installed"
  local listed expected
  listed="$(cd "$installed" && find . ! -path ./Désinstaller.exe | LC_ALL=C sort)"
  expected="$(cd "$folder" && find . | LC_ALL=C sort)"
  if [ "$listed" != "$expected" ]; then
    diff --old-line-format='- %L' --new-line-format='+ %L' --unchanged-line-format='' \
      <(printf '%s\n' "$expected") <(printf '%s\n' "$listed") >&2 || true
    fail "les fichiers installés ne sont pas ceux de la version $version (- manquant, + en trop)"
  fi
  (cd "$folder" && find . -type f -print0) | while IFS= read -r -d '' file; do
    cmp -s "$folder/$file" "$installed/$file" || fail "$file installé n'est pas celui de la version $version"
  done
  [ -f "$entry" ] || fail "pas d'entrée « Orvanne Tools » dans le menu Démarrer"
  say "installée : la version $version seule, $(printf '%s\n' "$listed" | wc -l) fichiers et dossiers, une entrée"
}
title_of() { echo "Orvanne Tools v$1"; }

# 1. The older version, installed and open.
silent_run "$older" 0
installed_is "$older_version"
start_from_menu "$entry" "$(title_of "$older_version")"
say "la version $older_version, installée, est ouverte depuis le menu Démarrer"

# 2. The newer installer while the program is open: nothing changes.
kept="$(state)"
silent_run "$newer" 4
unchanged_since "$kept" "l'installateur silencieux, le programme ouvert,"
say "silencieux, le programme ouvert : refusé (code 4), rien de changé"
start_installer "$newer"
expect_box "$open_question" "*4 2"
first_box="$(box_window)"
box_keys Return
# Réessayer with the program still open: the same question, in a new box.
wait_for 30 new_box "$first_box" || fail "Réessayer, le programme ouvert : pas de nouvelle question"
expect_box "$open_question" "*4 2"
box_keys Escape
installer_ends_with 4
unchanged_since "$kept" "l'installateur annulé"
program_ended && fail "le programme s'est fermé pendant la question"
quit_program
start_from_menu "$entry" "$(title_of "$older_version")"
say "affiché, le programme ouvert : Réessayer redemande, Annuler laisse la version $older_version, qui redémarre"

# 3. The program closed while the question is on screen, then Réessayer.
start_installer "$newer"
expect_box "$open_question" "*4 2"
quit_program
box_keys Return
wait_for 60 wizard_shows "Choisissez le dossier" || fail "pas de page du dossier d'installation"
wizard_keys Return
wait_for 120 wizard_shows "Lancer Orvanne Tools" || fail "pas de page de fin d'installation"
wizard_keys Return
installer_ends_with 0
program_of_window "$(title_of "$newer_version")"
quit_program
say "Réessayer, le programme fermé : mise à jour faite, la page de fin lance la version $newer_version"

# 4. The newer version alone, started from the menu.
wineserver -w
installed_is "$newer_version"
start_from_menu "$entry" "$(title_of "$newer_version")"
quit_program
say "le menu Démarrer lance la version $newer_version"

# 5. The older installer over the newer version.
kept="$(state)"
silent_run "$older" 3
unchanged_since "$kept" "l'installateur plus ancien, silencieux,"
start_installer "$older"
expect_box "$downgrade_question" "6 *7"
box_keys Return
installer_ends_with 3
unchanged_since "$kept" "l'installateur plus ancien, « Non » choisi,"
say "plus ancien : refusé en silence (code 3) ; affiché, « Non » par défaut garde la version $newer_version"
start_installer "$older"
expect_box "$downgrade_question" "6 *7"
box_keys shift+Tab
expect_box "$downgrade_question" "*6 7"
box_keys Return
wait_for 60 wizard_shows "Choisissez le dossier" || fail "« Oui » : pas de page du dossier d'installation"
# The program opened once the installer has started: asked again, Annuler.
start_from_menu "$entry" "$(title_of "$newer_version")"
wizard_keys Return
expect_box "$open_question" "*4 2"
box_keys Escape
installer_ends_with 4
unchanged_since "$kept" "l'installateur annulé sur Installer, le programme ouvert,"
program_ended && fail "le programme s'est fermé pendant la question"
quit_program
say "ouvert pendant l'installation : la question vient sur Installer, Annuler garde la version $newer_version"
start_installer "$older"
expect_box "$downgrade_question" "6 *7"
box_keys shift+Tab Return
wait_for 60 wizard_shows "Choisissez le dossier" || fail "« Oui » : pas de page du dossier d'installation"
wizard_keys Return
wait_for 120 wizard_shows "Lancer Orvanne Tools" || fail "pas de page de fin d'installation"
wizard_keys Return
installer_ends_with 0
program_of_window "$(title_of "$older_version")"
quit_program
wineserver -w
installed_is "$older_version"
say "« Oui » : la version $older_version remplace la $newer_version"

# 6. The newer installer, silent, over the older version.
silent_run "$newer" 0
installed_is "$newer_version"
start_from_menu "$entry" "$(title_of "$newer_version")"
quit_program
say "silencieux : mise à jour de $older_version à $newer_version"

# 7. The silent uninstall.
uninstall_completely "$installed" "$before" "après les mises à jour"
echo "✅ Mises à jour sous Wine réussies."
