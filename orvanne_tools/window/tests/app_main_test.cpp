// Runs the program's Qt entry in-process, with a style named on the command line,
// and closes the window once the event loop runs, as the title bar's button would.
#include "app_main.h"

#include "main_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

bool checked_fusion = false;
bool qt_in_french = false;
bool arial_metrics = false;
bool saw_window = false;

void inspect_and_close()
{
    checked_fusion = QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) == 0;
    qt_in_french = QCoreApplication::translate("QLineEdit", "Select All")
        == QStringLiteral("Tout sélectionner");
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible()) {
            arial_metrics = QFontInfo(window->centralWidget()->font()).family()
                == QStringLiteral("Liberation Sans");
            saw_window = !window->isMaximized() && !window->isFullScreen();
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
    if (failures == 0)
        std::puts("PASS: app_main");
    return failures == 0 ? 0 : 1;
}
