# shellcheck shell=bash
# Sourced by the sessions of the Windows delivery under Wine (session_test.sh,
# upgrade_test.sh), once they run on a desktop of their own
# (tools/test_desktop.sh --x11 --wm): a Wine prefix in the desktop's scratch
# folder, ended with the session, and what waits for Wine's windows and acts on
# them with xdotool. The session defines say and fail first.

wine_session_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="$ORVANNE_DESKTOP_SCRATCH/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
registry_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\example.orvanne.OrvanneTools'

wine_session_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
trap wine_session_stop EXIT

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.3
  done
}
# The X window whose title is exactly $1, once viewable, activated, printed
# (tools/x11_window.sh: a search that meets a window going, a closing menu, is
# made again; so is an act that ends on an X error).
window_of() {
  local window
  window="$(bash "$wine_session_tools/x11_window.sh" wait --exact "$1" 60)" || fail "aucune fenêtre « $1 »"
  bash "$wine_session_tools/x11_window.sh" act windowactivate --sync "$window" >/dev/null 2>&1 \
    || bash "$wine_session_tools/x11_window.sh" act windowfocus --sync "$window"
  printf '%s\n' "$window"
}
# The registry key of the uninstaller, if there.
registered() { wine reg query "$registry_key" >/dev/null 2>&1; }
# Every file and folder of drive C:, but Wine's own temporary files.
drive_c_listing() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -path './windows' -prune \
    -o -print | LC_ALL=C sort)
}
# Runs the uninstaller of the folder $1, silent; drive C: must then be as $2
# lists it (drive_c_listing before the install), and the uninstaller no longer
# registered. $3, if given, says after what, in the failure.
uninstall_completely() {
  wine "$1/Désinstaller.exe" /S
  wineserver -w
  ! registered || fail "le désinstalleur est encore inscrit"
  local after
  after="$(drive_c_listing)"
  if [ "$2" != "$after" ]; then
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$after") >&2 || true
    fail "la désinstallation ${3:+$3 }a laissé des fichiers"
  fi
  say "désinstallé : aucun fichier ni clé laissé"
}

# Makes the prefix, and sets local_appdata and start_menu to the Unix paths of
# the user's %LOCALAPPDATA% and Start-menu programs.
prepare_prefix() {
  local start=$SECONDS stand_in
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # No persistent server: once the last Windows program of a step has ended,
  # Wine's server ends too, and "wineserver -w" waits for that (the uninstaller
  # runs as a copy of itself that it starts and leaves running).
  wineserver -w
  # Stand-ins for the fonts of Windows that Wine lacks: Liberation Sans, whose
  # metrics are Arial's, for Segoe UI and Arial, and Symbola's outlined
  # pictographs for Segoe UI Emoji and Segoe UI Symbol (no colour emoji).
  for stand_in in "Segoe UI=Liberation Sans" "Arial=Liberation Sans" \
                  "Segoe UI Emoji=Symbola" "Segoe UI Symbol=Symbola"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${stand_in%%=*}" /d "${stand_in#*=}" /f \
      >/dev/null 2>&1
  done
  wineserver -w
  say "préfixe Wine prêt en $((SECONDS - start)) s"
  local_appdata="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")"
  start_menu="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs"
}

# Starts a program of the Windows delivery, whose window, titled $2, must come
# up: sets program_pid and window.
program_pid=""
program_child=false
window=""
start_program() {
  (cd "$(dirname "$1")" && exec wine "$1") &
  program_pid=$!
  program_child=true
  window="$(window_of "$2")"
}
# Starts it as a user does, from its Start-menu entry, the shortcut $1, through
# Wine's start, which returns at once: the program is the process of its window.
start_from_menu() {
  wine start /unix "$1"
  program_of_window "$2"
}
# The program whose window, titled $1, comes up: started by another program
# (an installer's last page, Wine's start).
program_of_window() {
  window="$(window_of "$1")"
  program_pid="$(xdotool getwindowpid "$window")"
  program_child=false
}
# Whether the process $1 has ended: gone, or a zombie left for its parent to reap.
process_ended() {
  local stat
  read -r stat 2>/dev/null < "/proc/$1/stat" || return 0
  stat="${stat##*) }"
  [ "${stat%% *}" = Z ]
}
program_ended() { process_ended "$program_pid"; }
# Ends the program through Fichier > Quitter (the menu's last entry); status 0
# where it is known (a program started by start_program).
# Keys can outrun Wine's menu: each try waits for the program's end, then closes
# whatever is open and tries again.
quit_program() {
  for _ in 1 2 3; do
    bash "$wine_session_tools/x11_window.sh" act windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+f
    sleep 1
    xdotool key Up
    sleep 0.5
    xdotool key Return
    wait_for 10 program_ended && break
    xdotool key Escape Escape
  done
  program_ended || fail "le programme ne s'est pas fermé par Fichier > Quitter"
  "$program_child" || return 0
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "le programme s'est terminé avec le statut $status"
}
