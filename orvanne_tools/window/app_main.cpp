#include "app_main.h"

#include "demarrage.h"
#include "main_window.h"
#include "stylesheet.h"

#include <QApplication>
#include <QTranslator>

int orvanne_window_main(int *argc, char **argv)
{
    const std::unique_ptr<QApplication> app = ouvrir_application(*argc, argv);
    // After the application has read the command line, so that it prevails over
    // any -style given there.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTranslator qt_francais;
    installer_catalogue_qt(qt_francais);
    suivre_familles_feuille();
    MainWindow window;
    window.show();
    return QApplication::exec();
}
