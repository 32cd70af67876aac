// The yardstick of the start-up benchmark: the least a Qt widget program does to
// show a window, in the program's style.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Bonjour")));
    window.show();
    return QApplication::exec();
}
