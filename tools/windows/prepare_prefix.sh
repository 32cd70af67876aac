#!/bin/bash
# Sets up the Wine prefix WINEPREFIX (a new folder) for the Windows tests:
#   bash tools/windows/prepare_prefix.sh
# - Wine's own initialisation (wineboot), without Mono, Gecko or menu entries;
# - C:\polices, the fonts of Qt's offscreen platform, which on Windows reads a
#   folder rather than the system's fonts: Liberation Sans, whose metrics are
#   Arial's, as the stand-in for Segoe UI and Arial, and Noto Color Emoji for the
#   pictographs (Debian's fonts-liberation2 and fonts-noto-color-emoji);
# - QT_QPA_FONTDIR naming that folder, and QT_FORCE_STDERR_LOGGING, so that Qt's
#   tests print their results on the standard output rather than to the debugger,
#   which Wine discards. Both go in the user's environment in the registry: Wine
#   hands Windows programs none of the QT_ variables of the environment they are
#   started from.
set -euo pipefail
: "${WINEPREFIX:?}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

wineboot -i >/dev/null 2>&1
fonts="$WINEPREFIX/drive_c/polices"
mkdir -p "$fonts"
# Liberation Sans 2 is in liberation2/ on Debian 12, in liberation/ on Debian 13
# (where fonts-liberation2 only brings in fonts-liberation).
liberation=/usr/share/fonts/truetype/liberation2
[ -f "$liberation/LiberationSans-Regular.ttf" ] || liberation=/usr/share/fonts/truetype/liberation
for font in "$liberation"/LiberationSans-{Regular,Bold,Italic,BoldItalic}.ttf \
            /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf; do
  [ -f "$font" ] || { echo "❌ Police manquante : $font (paquets fonts-liberation2, fonts-noto-color-emoji)" >&2; exit 1; }
  cp "$font" "$fonts/"
done
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d 'C:\polices' /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
