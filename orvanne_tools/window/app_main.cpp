#include "app_main.h"

#include "main_window.h"
#include "startup.h"
#include "stylesheet.h"

#include <QApplication>
#include <QTranslator>

int orvanne_window_main(int *argc, char **argv)
{
    const std::unique_ptr<QApplication> app = open_application(*argc, argv);
    // After the application has read the command line, so that it prevails over
    // any -style given there.
    QApplication::setStyle(QStringLiteral("Fusion"));
    set_desktop_identity();
    use_light_palette();
    QTranslator qt_french;
    install_qt_translations(qt_french);
    substitute_missing_fonts();
    MainWindow window;
    window.show();
    return QApplication::exec();
}
