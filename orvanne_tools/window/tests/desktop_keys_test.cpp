// Return and Enter under the desktop's platform theme, with real key events: the
// program on a virtual X display with a window manager (tools/test_desktop.sh), under
// the platform theme its test names (GNOME's gtk3, qt6ct or none), keys typed by
// xdotool through the X server. Under GNOME's theme, Qt's group boxes take Return
// and Enter as button keys: a field's Return must still reach its page.
#include "main_window.h"

#include "input_field.h"
#include "main_window_access.h"
#include "startup.h"
#include "stylesheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QStatusBar>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>

namespace {

// Types key (an X key name) on the X server, as the keyboard would.
bool taper(const QString &touche)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), touche}) == 0;
}

}  // namespace

class DesktopKeysTest : public QObject
{
    Q_OBJECT

private slots:
    // As the program starts: the desktop's palette is there until the program's
    // own replaces it.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QString theme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
        const QColor fond = QApplication::palette().color(QPalette::Window);
        qInfo("platform theme '%s', desktop window colour %s", qPrintable(theme),
              qPrintable(fond.name()));
        // The theme is really loaded: GNOME's themes mask passwords with a bullet.
        if (theme == QStringLiteral("gtk3"))
            QCOMPARE(QGuiApplication::styleHints()->passwordMaskCharacter(), QChar(0x2022));
        if (qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark")))
            QVERIFY(fond.lightnessF() < 0.5);
        QApplication::setStyle(QStringLiteral("Fusion"));
        use_light_palette();
        substitute_missing_fonts();
    }

    void return_in_a_field_runs_the_calculation_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("touche");
        QTest::addColumn<QString>("statut");
        const QString simulation = QStringLiteral("✅ Simulation calculée - Mensualité: 1,450 €");
        const QString capacite = QStringLiteral("✅ Capacité calculée: 241,396 €");
        // row, field, X key, status message
        QTest::newRow("amount, Return") << "montant"
                                        << "Return" << simulation;
        QTest::newRow("amount, keypad Enter") << "montant"
                                              << "KP_Enter" << simulation;
        QTest::newRow("rate") << "taux"
                              << "Return" << simulation;
        QTest::newRow("duration slider") << "durée"
                                         << "Return" << simulation;
        QTest::newRow("income") << "revenus"
                                << "Return" << simulation;
        QTest::newRow("cap income") << "cap revenus"
                                    << "Return" << capacite;
        QTest::newRow("cap rate, keypad Enter") << "cap taux"
                                                << "KP_Enter" << capacite;
        QTest::newRow("cap duration") << "cap durée"
                                      << "Return" << capacite;
    }

    void return_in_a_field_runs_the_calculation()
    {
        QFETCH(QString, champ);
        QFETCH(QString, touche);
        QFETCH(QString, statut);
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *widget = champ_nomme(window, champ);
        QVERIFY(widget);
        auto *onglets = window.findChild<QTabWidget *>();
        for (int i = 0; i < onglets->count(); ++i) {
            if (onglets->widget(i)->isAncestorOf(widget))
                onglets->setCurrentIndex(i);
        }
        widget->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), widget);
        QVERIFY(window.statusBar()->currentMessage() != statut);

        QVERIFY(taper(touche));

        QTRY_COMPARE(window.statusBar()->currentMessage(), statut);
        QCOMPARE(QApplication::focusWidget(), widget);
    }
};

QTEST_MAIN(DesktopKeysTest)
#include "desktop_keys_test.moc"
