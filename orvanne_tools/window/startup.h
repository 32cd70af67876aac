// Start-up steps of the window module, taken by orvanne_window_main around the
// creation of the application object and before the main window is built.
#pragma once

#include <QLibraryInfo>
#include <QString>

#include <memory>

class QApplication;
class QTranslator;

// What the program prints on standard error when the window system cannot be reached.
inline constexpr char NO_DISPLAY_MESSAGE[]
    = "❌ Orvanne Tools ne peut pas ouvrir sa fenêtre : aucun affichage graphique "
      "(X11 ou Wayland) n'est joignable.\n"
      "   Lancez-le depuis une session de bureau, ou sans affichage avec : "
      "orvanne_tools -platform offscreen\n";

// What the program prints on standard error when a Wayland display answers but Qt
// has no Wayland platform plugin to reach it, and no X display can be used instead.
inline constexpr char NO_WAYLAND_PLUGIN_MESSAGE[]
    = "❌ Orvanne Tools ne peut pas ouvrir sa fenêtre : un affichage Wayland est "
      "joignable, mais le module Wayland de Qt n'est pas installé.\n"
      "   Installez-le avec : sudo apt install qt6-wayland\n";

// Creates the application object with the command line unchanged (argc must
// outlive it). When the window system cannot be reached (no display, a display
// that does not answer, an unknown platform), Qt would print its own advice and
// abort; instead this prints a message on standard error and ends the process at
// once with exit status 1: NO_WAYLAND_PLUGIN_MESSAGE when the compositor that
// WAYLAND_DISPLAY names accepts a connection but none of the folders where Qt
// looks for platform plugins holds a Wayland one, NO_DISPLAY_MESSAGE otherwise.
// Qt's other messages during the creation are passed on, as Qt would have printed
// them, once the application exists.
std::unique_ptr<QApplication> open_application(int &argc, char **argv);

// Names the program's desktop entry to Qt (APP_ID: the Wayland app_id and the
// entry the desktop matches an X11 window to) and sets the program's icon, from
// the module's resources, on every window. The application must exist.
void set_desktop_identity();

// Gives the application the light palette its style sheet is drawn against
// (palette_claire), whatever the desktop's theme: a dark theme would otherwise
// put the style sheet's dark text on dark backgrounds in every box, popup and
// menu that the sheet does not paint. Call after the style is set and before any
// window is built.
void use_light_palette();

// Installs Qt's own French catalogue, qtbase_fr.qm read from folder, on the
// application, so that the texts Qt writes itself (the save dialog, its question
// before replacing a file, the standard buttons, the fields' context menus) read
// in French whatever the locale. A missing or unreadable catalogue leaves Qt's
// English texts, without any message. Returns whether the catalogue was installed.
// The application must exist; translator must outlive it.
bool install_qt_translations(QTranslator &translator,
                             const QString &folder
                             = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
