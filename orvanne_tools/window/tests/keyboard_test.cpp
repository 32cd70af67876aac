// The keyboard flow of the simulation and capacity tabs: the amount field has the
// focus when the window opens, and Return or Enter in a field runs the tab's
// calculation once, with the boxes and messages of a click.
#include "main_window.h"

#include "input_field.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "orvanne_config.h"
#include "result_card.h"
#include "url_catcher.h"
#include "window_test_helpers.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The button texts by which refused_input_shows_the_box_once finds a calculate button. find_button
// gets them as they stand, so a button relabelled in the window needs the same change here.
const QString SIMULATION = QStringLiteral("🔢 CALCULER");
const QString CAPACITE = QStringLiteral("🔢 CALCULER MA CAPACITÉ");

// Gives the line edit inside the InputField, because that inner widget is the one that takes the
// focus and the key presses.
QLineEdit *ligne_montant(MainWindow &w)
{
    return Acces::montant_input(w)->input();
}
QLineEdit *ligne_cap_revenus(MainWindow &w)
{
    return Acces::cap_revenus_input(w)->input();
}
// The label is read as the user sees it, spacing and euro sign included.
QLabel *valeur_mensualite(MainWindow &w)
{
    return Acces::mensualite_card(w)->value_label();
}
QLabel *valeur_capacite(MainWindow &w)
{
    return Acces::capacite_card(w)->value_label();
}

}  // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT

private:
    // A shown, active window, as a keyboard user has it.
    std::unique_ptr<MainWindow> window;

    // Gives false when the window does not become active in time. Callers wrap it in QVERIFY,
    // since a QVERIFY in here would only leave this helper. Without an active window
    // QApplication::focusWidget() is null and the focus checks mean nothing.
    bool ouvrir()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Shows the tab that holds widget and gives widget the keyboard focus.
    void viser(QWidget *widget)
    {
        auto *onglets = window->findChild<QTabWidget *>();
        // isAncestorOf looks through every level of nesting, so a field deep inside a page still
        // finds its tab. The page must be current before setFocus, as a widget on a hidden page
        // does not get the focus at once.
        for (int i = 0; i < onglets->count(); ++i) {
            if (onglets->widget(i)->isAncestorOf(widget))
                onglets->setCurrentIndex(i);
        }
        widget->setFocus(Qt::TabFocusReason);
    }

private slots:
    // Qt Test calls this after each test and each data row, even when a check has failed, so no
    // row sees the status message or cards of the one before.
    void cleanup() { window.reset(); }

    void amount_field_has_the_focus_on_opening()
    {
        QVERIFY(ouvrir());
        QCOMPARE(QApplication::focusWidget(), ligne_montant(*window));
        QCOMPARE(window->findChild<QTabWidget *>()->currentIndex(), 0);
    }

    // The rows type nothing, so the expected figures follow from the values the window starts
    // with: a changed default changes them. Each field name must be one that champ_nomme knows.
    void return_in_a_field_runs_the_calculation_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<int>("touche");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QString>("carte");  // the payment card, or the capacity card
        // The status bar groups thousands with a comma and the cards with a space, hence 1,450
        // here and 1 450 for the same payment below.
        const QString simulation = QStringLiteral("✅ Simulation calculée - Mensualité: 1,450 €");
        const QString capacite = QStringLiteral("✅ Capacité calculée: 241,396 €");
        const QString mensualite = QStringLiteral("1 450 €");
        const QString plafond = QStringLiteral("241 396 €");
        const int retour = Qt::Key_Return, entree = Qt::Key_Enter;
        // row, field, key, status message, card
        QTest::newRow("amount") << "montant" << retour << simulation << mensualite;
        QTest::newRow("rate") << "taux" << retour << simulation << mensualite;
        QTest::newRow("duration") << "durée" << retour << simulation << mensualite;
        QTest::newRow("income") << "revenus" << retour << simulation << mensualite;
        QTest::newRow("amount, Enter") << "montant" << entree << simulation << mensualite;
        QTest::newRow("cap income") << "cap revenus" << retour << capacite << plafond;
        QTest::newRow("cap charges") << "cap charges" << retour << capacite << plafond;
        QTest::newRow("cap rate") << "cap taux" << retour << capacite << plafond;
        QTest::newRow("cap duration") << "cap durée" << retour << capacite << plafond;
        QTest::newRow("cap rate, Enter") << "cap taux" << entree << capacite << plafond;
    }

    void return_in_a_field_runs_the_calculation()
    {
        QFETCH(QString, champ);
        QFETCH(int, touche);
        QFETCH(QString, statut);
        QFETCH(QString, carte);
        QVERIFY(ouvrir());
        QWidget *widget = champ_nomme(*window, champ);
        // champ_nomme returns null for a name it does not know, so a misspelled row stops here.
        QVERIFY(widget);
        viser(widget);
        // If the message were already there, the comparison after the key press would pass without
        // any calculation.
        QVERIFY(window->statusBar()->currentMessage() != statut);

        // A real Enter on the keypad carries KeypadModifier. The window has to accept that
        // modifier, although Control and Alt must stop the calculation in
        // return_elsewhere_calculates_nothing.
        const Qt::KeyboardModifiers clavier
            = touche == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(widget, Qt::Key(touche), clavier);

        QCOMPARE(window->statusBar()->currentMessage(), statut);
        // The prefix picks the card: "cap taux" reads the capacity card, "taux" the payment card.
        QCOMPARE(champ.startsWith(QStringLiteral("cap")) ? valeur_capacite(*window)->text()
                                                         : valeur_mensualite(*window)->text(),
                 carte);
        QCOMPARE(QApplication::focusWidget(), widget);  // the user stays where they typed
    }

    // A refused input brings up the very box of a click, once, whether Return is
    // pressed in a field or on the focused calculate button.
    void refused_input_shows_the_box_once_data()
    {
        QTest::addColumn<QString>("champ");  // empty: the calculate button
        QTest::addColumn<QString>("calcul");
        QTest::addColumn<QString>("texte");
        const QString montant = QStringLiteral("Veuillez saisir un montant valide.");
        const QString revenus = QStringLiteral("Veuillez saisir des revenus valides.");
        QTest::newRow("amount") << "montant" << SIMULATION << montant;
        // The text depends on the tab and not on the focused field: Return on the duration still
        // complains about the amount.
        QTest::newRow("duration") << "durée" << SIMULATION << montant;
        QTest::newRow("simulation button") << "" << SIMULATION << montant;
        QTest::newRow("cap income") << "cap revenus" << CAPACITE << revenus;
        QTest::newRow("cap duration") << "cap durée" << CAPACITE << revenus;
        QTest::newRow("capacity button") << "" << CAPACITE << revenus;
    }

    void refused_input_shows_the_box_once()
    {
        QFETCH(QString, champ);
        QFETCH(QString, calcul);
        QFETCH(QString, texte);
        QVERIFY(ouvrir());
        // Both inputs are spoiled in every row, whichever tab is tried: "abc" is no number, and
        // "0" is a number but no valid income.
        ligne_montant(*window)->setText(QStringLiteral("abc"));
        ligne_cap_revenus(*window)->setText(QStringLiteral("0"));
        QWidget *widget
            = champ.isEmpty() ? find_button(*window, calcul) : champ_nomme(*window, champ);
        QVERIFY(widget);
        viser(widget);
        // Taken after the fields are changed and before the key press, so that only the refused
        // calculation could alter it.
        const QString avant = window->statusBar()->currentMessage();

        // Must exist before the key press: a modal box runs its own event loop, and keyClick would
        // not return while the box stays open.
        ModalAnswerer reponses;
        QTest::keyClick(widget, Qt::Key_Return);

        // Two messages would mean that one key press ran the calculation twice. The check also
        // guards the [0] below, as a failing QCOMPARE leaves the test.
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(reponses.messages()[0].icone, QMessageBox::Warning);
        QCOMPARE(reponses.messages()[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(reponses.messages()[0].texte, texte);
        QCOMPARE(window->statusBar()->currentMessage(), avant);
    }

    // Return on a focused button is the button's own: the link opens its page and
    // calculates nothing; with a modifier, Return runs nothing.
    void return_elsewhere_calculates_nothing()
    {
        UrlCatcher catcher;
        const QUrl site(QString::fromUtf8(WEBSITE_URL) + QStringLiteral("/simulateur"));
        // From here on, addresses with this scheme go to the catcher's "open" slot instead of a
        // browser.
        QDesktopServices::setUrlHandler(site.scheme(), &catcher, "open");
        QVERIFY(ouvrir());
        const QString avant = window->statusBar()->currentMessage();

        auto *lien = find_button(*window,
                                 QStringLiteral("🌐 Simulation plus détaillée sur ")
                                     + QString::fromUtf8(WEBSITE_LABEL));
        QVERIFY(lien);
        viser(lien);
        QTest::keyClick(lien, Qt::Key_Return);
        // The two modified presses cover one field of each tab: Control on the capacity tab, Alt
        // on the simulation tab.
        viser(champ_nomme(*window, QStringLiteral("cap taux")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        viser(ligne_montant(*window));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);

        // Done ahead of the comparisons, since a failing one returns at once and would skip it.
        QDesktopServices::unsetUrlHandler(site.scheme());
        // Comparing the whole list also fails if the page was opened twice.
        QCOMPARE(catcher.opened, QList<QUrl>({site}));
        QCOMPARE(window->statusBar()->currentMessage(), avant);
        // Both cards must still show their starting value, so neither tab has calculated.
        QCOMPARE(valeur_capacite(*window)->text(), QStringLiteral("0 €"));
        QCOMPARE(valeur_mensualite(*window)->text(), QStringLiteral("0 €"));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc file is included after it
// because a Q_OBJECT class declared in a .cpp needs its generated code in the same file.
QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
