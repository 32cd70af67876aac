#include "app_main.h"

#include "main_window.h"

#include <QApplication>

int orvanne_window_main(int *argc, char **argv)
{
    QApplication app(*argc, argv);
    // After the application has read the command line, so that it prevails over
    // any -style given there.
    QApplication::setStyle(QStringLiteral("Fusion"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
