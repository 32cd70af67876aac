// Runs the program's Qt entry in-process, with a style named on the command line,
// and closes the window once the event loop runs, as the title bar's button would.
#include "app_main.h"

#include "main_window.h"
#include "orvanne_config.h"

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

bool checked_fusion = false;
bool qt_in_french = false;
bool arial_metrics = false;
bool saw_window = false;
bool names_desktop_entry = false;
bool icon_at_theme_sizes = false;

void inspect_and_close()
{
    names_desktop_entry = QGuiApplication::desktopFileName() == QLatin1String(APP_ID);
    checked_fusion = QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) == 0;
    qt_in_french = QCoreApplication::translate("QLineEdit", "Select All")
        == QStringLiteral("Tout sélectionner");
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible()) {
            arial_metrics = QFontInfo(window->centralWidget()->font()).family()
                == QStringLiteral("Liberation Sans");
            saw_window = !window->isMaximized() && !window->isFullScreen();
            const QList<QSize> sizes = window->windowIcon().availableSizes();
            icon_at_theme_sizes = sizes == QList<QSize> {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                                         {64, 64}, {128, 128}, {256, 256}};
            // Each size is a picture read from the resources, not an empty entry:
            // the house at its middle is opaque.
            for (const QSize &size : sizes) {
                const QImage picture = window->windowIcon().pixmap(size).toImage();
                icon_at_theme_sizes = icon_at_theme_sizes && picture.size() == size
                    && picture.pixelColor(size.width() / 2, size.height() / 2).alpha() == 255;
            }
            window->close();
        }
    }
}

}  // namespace

int main()
{
    // Runs as soon as the application object exists, before the window is built.
    qAddPreRoutine([] { QTimer::singleShot(0, &inspect_and_close); });

    char name[] = "orvanne_tools";
    char style_option[] = "-style";
    char style[] = "windows";
    char platform_option[] = "-platform";
    char platform[] = "offscreen";
    char *argv[] = {name, style_option, style, platform_option, platform, nullptr};
    int argc = 5;

    const int status = orvanne_window_main(&argc, argv);

    int failures = 0;
    auto expect = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };
    expect(status == 0, "the event loop ends with 0 once the window is closed");
    expect(checked_fusion, "the Fusion style prevails over -style windows");
    expect(qt_in_french, "Qt's own texts are in French");
    expect(arial_metrics, "the style sheet's fonts have Arial's metrics (Liberation Sans)");
    expect(saw_window, "the main window is shown, neither maximised nor full screen");
    expect(names_desktop_entry, "Qt knows the desktop entry's name, the program's id");
    expect(icon_at_theme_sizes, "the window's icon has the hicolor sizes, 16 to 256 px");
    if (failures == 0)
        std::puts("PASS: app_main");
    return failures == 0 ? 0 : 1;
}
