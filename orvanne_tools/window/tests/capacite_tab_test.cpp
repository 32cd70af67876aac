// The borrowing capacity tab: its page, its calculation, its refusals and its link.
#include "main_window.h"

#include "input_field.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "orvanne_config.h"
#include "result_card.h"
#include "url_catcher.h"
#include "window_test_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Goes through the real button, so the connection between click and calculation is tested as well.
// The calculation is finished when click() returns. If the button is missing, QVERIFY leaves this
// helper and marks the test as failed, but the caller carries on.
void calculer(MainWindow &window)
{
    QPushButton *b = find_button(*page_capacite(window), QStringLiteral("🔢 CALCULER MA CAPACITÉ"));
    QVERIFY(b);
    b->click();
}

// A copy of the three texts that a successful calculation changes. The strings are held by value,
// so a snapshot taken before a click keeps the old texts for comparison afterwards.
struct Affichage
{
    QString capacite;
    QString mensualite;
    QString statut;
};

Affichage affichage(MainWindow &window)
{
    return {Acces::capacite_card(window)->value_label()->text(),
            Acces::mensualite_max_card(window)->value_label()->text(),
            window.statusBar()->currentMessage()};
}

// Fills the four inputs without starting a calculation, so a test can separate what typing does
// from what the button does.
void saisir(MainWindow &window, const QString &revenus, const QString &charges, const QString &taux,
            const QString &duree)
{
    Acces::cap_revenus_input(window)->input()->setText(revenus);
    Acces::cap_charges_input(window)->input()->setText(charges);
    Acces::cap_taux_input(window)->input()->setText(taux);
    Acces::cap_duree_combo(window)->setCurrentText(duree);
    // A combo box that is not editable ignores a text missing from its list and keeps the previous
    // choice. Without this check, a misspelt duration would quietly test the wrong one.
    QCOMPARE(Acces::cap_duree_combo(window)->currentText(), duree);
}

// Every text of the window outside the capacity tab's results: labels, line edits
// and table cells, in the order of the widget tree.
QStringList textes_hors_resultats(MainWindow &window)
{
    // The two result labels are excluded by pointer, not by text, so another label that happens to
    // show the same amount is still compared. The tab's own input fields are in the list: a caller
    // that changes them has to restore them before comparing two lists. The status bar's message
    // and the chosen duration are not covered and need their own checks.
    return label_texts(window,
                       {Acces::capacite_card(window)->value_label(),
                        Acces::mensualite_max_card(window)->value_label()})
        + line_edit_texts(window) + table_texts(window);
}

}  // namespace

// Every test builds its own MainWindow and so starts from the default inputs: an income of 4000,
// no charges, 3.5 % and 20 years. Several tests rely on those defaults and click without filling
// in anything, expecting a capacity of 241 396 €.
class CapaciteTabTest : public QObject
{
    Q_OBJECT

private slots:
    void page_et_valeurs_initiales()
    {
        MainWindow window;
        QWidget *page = page_capacite(window);
        auto *layout = qobject_cast<QHBoxLayout *>(page->layout());
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 20);
        // The count is checked before itemAt is used, which returns null past the end. It also
        // proves that the page has no third element beside the two groups.
        QCOMPARE(layout->count(), 2);
        auto *saisie = qobject_cast<QGroupBox *>(layout->itemAt(0)->widget());
        auto *resultats = qobject_cast<QGroupBox *>(layout->itemAt(1)->widget());
        QVERIFY(saisie && resultats);
        QCOMPARE(saisie->title(), QStringLiteral("📝 Vos revenus et charges"));
        QCOMPARE(resultats->title(), QStringLiteral("💰 Votre capacité d'emprunt"));
        // Equal stretch factors make the two groups share the width evenly when the window is
        // resized.
        QCOMPARE(layout->stretch(0), 1);
        QCOMPARE(layout->stretch(1), 1);
        QCOMPARE(saisie->layout()->spacing(), 15);

        QCOMPARE(Acces::cap_revenus_input(window)->input()->text(), QStringLiteral("4000"));
        // The charges start empty, not at "0". The calculation has to read an empty field as no
        // charges, since the default click gives a result.
        QCOMPARE(Acces::cap_charges_input(window)->input()->text(), QString());
        QCOMPARE(Acces::cap_taux_input(window)->input()->text(), QStringLiteral("3.5"));
        QCOMPARE(Acces::cap_revenus_input(window)->parentWidget(), saisie);

        QComboBox *duree = Acces::cap_duree_combo(window);
        QStringList items;
        for (int i = 0; i < duree->count(); ++i)
            items << duree->itemText(i);
        QCOMPARE(items,
                 QStringList({QStringLiteral("10 ans"), QStringLiteral("15 ans"),
                              QStringLiteral("20 ans"), QStringLiteral("25 ans"),
                              QStringLiteral("30 ans")}));
        QCOMPARE(duree->currentText(), QStringLiteral("20 ans"));
        // This property is what makes saisir's check of the duration meaningful, and it restricts
        // the user to the five durations above.
        QVERIFY(!duree->isEditable());

        // Limited to direct children, so that a label nested inside one of the input fields cannot
        // be taken for the caption of the duration.
        auto *legende = saisie->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(legende);
        QCOMPARE(legende->text(), QStringLiteral("Durée souhaitée:"));
        QCOMPARE(legende->styleSheet(), QStringLiteral("color: #64748B; font-weight: bold;"));

        QPushButton *calcul = find_button(*page, QStringLiteral("🔢 CALCULER MA CAPACITÉ"));
        QVERIFY(calcul);
        QCOMPARE(calcul->minimumHeight(), 50);
        // The main button has neither a style sheet nor an object name of its own. The missing
        // name also matters to the tests, which find the link button through the name
        // "secondaryButton".
        QCOMPARE(calcul->styleSheet(), QString());
        QCOMPARE(calcul->objectName(), QString());

        ResultCard *capacite = Acces::capacite_card(window);
        ResultCard *mensualite = Acces::mensualite_max_card(window);
        QCOMPARE(capacite->parentWidget(), resultats);
        QCOMPARE(capacite->value_label()->text(), QStringLiteral("0 €"));
        QCOMPARE(mensualite->value_label()->text(), QStringLiteral("0 €"));
        QVERIFY(capacite->value_label()->styleSheet().contains(QStringLiteral("#22C55E")));
        QVERIFY(mensualite->value_label()->styleSheet().contains(QStringLiteral("#4F46E5")));
        QStringList textes_capacite;
        // findChildren follows the order of the widget tree, so the comparison checks the order of
        // title, value and subtitle as well as their texts.
        for (QLabel *label : capacite->findChildren<QLabel *>())
            textes_capacite << label->text();
        QCOMPARE(textes_capacite,
                 QStringList({QStringLiteral("Capacité d'emprunt maximale"), QStringLiteral("0 €"),
                              QStringLiteral("Avec un taux d'endettement de 35%")}));
        QCOMPARE(mensualite->findChildren<QLabel *>().size(), 2);  // no subtitle

        QFrame *conseil = nullptr;
        // The advice frame has no name to search for, so it is found by elimination: among the
        // direct children, the last frame that is not a result card. QLabel derives from QFrame,
        // so a label placed directly in this group would be a candidate too.
        for (QFrame *frame :
             resultats->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<ResultCard *>(frame))
                conseil = frame;
        }
        QVERIFY(conseil);
        // Line breaks and indentation in the style sheet do not change its meaning, so all spacing
        // is removed before comparing. This is why the expected text reads "1pxsolid".
        const QString style = conseil->styleSheet().simplified().remove(QLatin1Char(' '));
        QCOMPARE(style,
                 QStringLiteral("QFrame{background-color:#EFF6FF;border:1pxsolid#BFDBFE;"
                                "border-radius:8px;padding:15px;}"));
        const QList<QLabel *> conseils = conseil->findChildren<QLabel *>();
        QCOMPARE(conseils.size(), 2);
        QCOMPARE(conseils[0]->text(), QStringLiteral("💡 Conseil"));
        QCOMPARE(conseils[0]->styleSheet(), QStringLiteral("font-weight: bold; color: #1E40AF;"));
        QCOMPARE(conseils[1]->text(),
                 QStringLiteral("N'oubliez pas d'inclure l'apport personnel (recommandé: 10% "
                                "minimum) et les frais de notaire (~8% dans l'ancien, ~3% dans "
                                "le neuf)."));
        QCOMPARE(conseils[1]->styleSheet(), QStringLiteral("color: #1E40AF;"));
        QVERIFY(conseils[1]->wordWrap());

        auto *lien = page->findChild<QPushButton *>(QStringLiteral("secondaryButton"));
        QVERIFY(lien);
        QCOMPARE(lien->text(),
                 QStringLiteral("🌐 Simulation plus détaillée sur ")
                     + QString::fromUtf8(WEBSITE_LABEL));
        QCOMPARE(lien->parentWidget(), resultats);
    }

    void calcul_data()
    {
        QTest::addColumn<QString>("revenus");
        QTest::addColumn<QString>("charges");
        QTest::addColumn<QString>("taux");
        QTest::addColumn<QString>("duree");
        QTest::addColumn<QString>("capacite");
        QTest::addColumn<QString>("mensualite");
        QTest::addColumn<QString>("statut");

        // Short names for the usual income and rate, so that a row below shows mainly what it
        // changes from the defaults.
        const QString d = QStringLiteral("4000"), t = QStringLiteral("3.5");
        // Adds the fixed start of the status message to each row. The capacity is given twice
        // because its thousands are separated differently: by a space on the card, by a comma in
        // the status bar.
        const auto ligne = [](const char *nom, const QString &revenus, const QString &charges,
                              const QString &taux, const QString &duree, const QString &capacite,
                              const QString &mensualite, const QString &statut) {
            QTest::newRow(nom) << revenus << charges << taux << duree << capacite << mensualite
                               << QStringLiteral("✅ Capacité calculée: ") + statut;
        };
        // name             income  charges   rate    duration   capacity      payment    status
        ligne("défauts", d, "", t, "20 ans", "241 396 €", "1 400 €", "241,396 €");
        // The payment is 35 % of the income, 4000 × 0.35 = 1400, whatever the duration. A longer
        // loan raises the capacity, but less and less: five more years add about 54 000 € after 10
        // years and 32 000 € after 25.
        ligne("10 ans", d, "", t, "10 ans", "141 577 €", "1 400 €", "141,577 €");
        ligne("15 ans", d, "", t, "15 ans", "195 836 €", "1 400 €", "195,836 €");
        ligne("25 ans", d, "", t, "25 ans", "279 651 €", "1 400 €", "279,651 €");
        ligne("30 ans", d, "", t, "30 ans", "311 773 €", "1 400 €", "311,773 €");
        // Charges are taken off before the 35 % is applied: (4000 − 1000) × 0.35 = 1050. Taking
        // them off the payment instead would give 400.
        ligne("charges 1000", d, "1000", t, "20 ans", "181 047 €", "1 050 €", "181,047 €");
        ligne("charges 500", d, "500", t, "20 ans", "211 222 €", "1 225 €", "211,222 €");
        // Negative charges are accepted and count as extra income: (4000 + 1000) × 0.35 = 1750.
        ligne("charges négatives", d, "-1000", t, "20 ans", "301 745 €", "1 750 €", "301,745 €");
        // Charges above the income are not refused either: (1000 − 2000) × 0.35 = −350, and both
        // cards show a negative amount. The check on valid input concerns the income, not what is
        // left of it.
        ligne("charges > revenus", "1000", "2000", t, "20 ans", "-60 349 €", "-350 €", "-60,349 €");
        // A zero rate is a case of its own, since the general formula would divide by zero. The
        // capacity is the payment times the number of months: 1400 × 240 = 336 000.
        ligne("taux 0", d, "", "0", "20 ans", "336 000 €", "1 400 €", "336,000 €");
        // An empty rate is read as 0 and gives the same result as the row above, not an error.
        ligne("taux vide", d, "", "", "20 ans", "336 000 €", "1 400 €", "336,000 €");
        // A space between thousands and a decimal comma are both accepted, so "4 000" and "3,5"
        // give the default result.
        ligne("lecture souple", "4 000", "0", "3,5", "20 ans", "241 396 €", "1 400 €", "241,396 €");
        // 1 + r rounds to 1: the capacity is 0, not a failure.
        ligne("taux 1e-14", d, "", "1e-14", "20 ans", "0 €", "1 400 €", "0 €");
        // q is huge but finite over 30 years at 7000 %: the capacity tends to payment / r.
        ligne("taux 7000", d, "", "7000", "30 ans", "240 €", "1 400 €", "240 €");
    }

    void calcul()
    {
        QFETCH(QString, revenus);
        QFETCH(QString, charges);
        QFETCH(QString, taux);
        QFETCH(QString, duree);
        QFETCH(QString, capacite);
        QFETCH(QString, mensualite);
        QFETCH(QString, statut);

        MainWindow window;
        saisir(window, revenus, charges, taux, duree);
        // Created before the click so that an unexpected box is answered and recorded, and the
        // test fails on the check below instead of waiting for a user.
        ModalAnswerer boites;
        calculer(window);
        QVERIFY(boites.boites.isEmpty());
        const Affichage vu = affichage(window);
        QCOMPARE(vu.capacite, capacite);
        QCOMPARE(vu.mensualite, mensualite);
        QCOMPARE(vu.statut, statut);
    }

    void refus_des_revenus_data()
    {
        QTest::addColumn<QString>("revenus");
        // The income has to be strictly positive. Empty text and "abc" give no usable amount, and
        // "-0" equals zero despite its sign.
        QTest::newRow("vide") << QString();
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("-1") << QStringLiteral("-1");
        QTest::newRow("abc") << QStringLiteral("abc");
        QTest::newRow("-0") << QStringLiteral("-0");
        // Smaller than the smallest positive double, so it is read as 0 and refused although the
        // typed number is above zero.
        QTest::newRow("1e-400") << QStringLiteral("1e-400");
        // A currency sign is not part of the lenient reading: the text is refused as a whole, not
        // cut down to 4000.
        QTest::newRow("4000 €") << QStringLiteral("4000 €");
    }

    // A refused click changes nothing, whatever the window showed before.
    void refus_des_revenus()
    {
        QFETCH(QString, revenus);
        MainWindow window;
        // A first successful calculation replaces the initial "0 €" on the cards. A refusal that
        // reset them to zero would otherwise look the same as one that left them alone.
        calculer(window);
        const Affichage avant = affichage(window);
        QCOMPARE(avant.capacite, QStringLiteral("241 396 €"));
        const QStringList autres = textes_hors_resultats(window);

        // The charges and the duration change as well, so a calculation that went ahead in spite
        // of the income would show different figures.
        saisir(window, revenus, QStringLiteral("500"), QStringLiteral("3.5"),
               QStringLiteral("10 ans"));
        ModalAnswerer boites;
        calculer(window);
        QCOMPARE(boites.boites.size(), 1);
        QCOMPARE(boites.boites[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(boites.boites[0].texte, QStringLiteral("Veuillez saisir des revenus valides."));
        QCOMPARE(boites.boites[0].icone, QMessageBox::Warning);
        // The box offers OK alone: it informs the user and asks for no decision.
        QCOMPARE(boites.boites[0].boutons, QMessageBox::StandardButtons(QMessageBox::Ok));

        const Affichage apres = affichage(window);
        QCOMPARE(apres.capacite, avant.capacite);
        QCOMPARE(apres.mensualite, avant.mensualite);
        QCOMPARE(apres.statut, avant.statut);
        // The initial inputs are put back because the compared texts include the input fields
        // themselves. What remains is any change the refused click made elsewhere in the window.
        saisir(window, QStringLiteral("4000"), QString(), QStringLiteral("3.5"),
               QStringLiteral("20 ans"));
        QCOMPARE(textes_hors_resultats(window), autres);
    }

    void echec_du_calcul_data()
    {
        // With r the monthly rate and q = (1 + r) to the power of the number of months, the
        // capacity is payment × (q − 1) / (r × q). The rows make the divisor zero or q infinite.
        // None of the rates is 0 itself, so the special case for a zero rate does not apply.
        QTest::addColumn<QString>("taux");
        QTest::addColumn<QString>("duree");
        // r itself comes out as 0: r × q is zero
        QTest::newRow("1e-322") << QStringLiteral("1e-322") << QStringLiteral("20 ans");
        // 1 + r is 0, so q is 0
        QTest::newRow("-1200") << QStringLiteral("-1200") << QStringLiteral("20 ans");
        // q overflows
        QTest::newRow("1e6") << QStringLiteral("1e6") << QStringLiteral("10 ans");
        // Just past the limit: r = 7500 / 1200 = 6.25, and 7.25 to the power of 360 is about
        // 10^309, more than a double can hold. The accepted row at 7000 % stays near 10^300.
        QTest::newRow("7500 sur 30 ans") << QStringLiteral("7500") << QStringLiteral("30 ans");
    }

    // A calculation failure keeps the cards and the status bar, and says why.
    void echec_du_calcul()
    {
        QFETCH(QString, taux);
        QFETCH(QString, duree);
        MainWindow window;
        // The starting result differs from both the initial zeros and the default case: 3000 ×
        // 0.35 = 1050 a month over 15 years gives 146 877 €. Cards that were reset or partly
        // updated would therefore be noticed.
        saisir(window, QStringLiteral("3000"), QString(), QStringLiteral("3.5"),
               QStringLiteral("15 ans"));
        calculer(window);
        const Affichage avant = affichage(window);
        QCOMPARE(avant.capacite, QStringLiteral("146 877 €"));

        // The income changes too, so the payment alone could be calculated, at 1400 €. The check
        // on the second card shows that it is not updated when the capacity fails.
        saisir(window, QStringLiteral("4000"), QString(), taux, duree);
        ModalAnswerer boites;
        calculer(window);
        QCOMPARE(boites.boites.size(), 1);
        QCOMPARE(boites.boites[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(boites.boites[0].texte,
                 QStringLiteral(
                     "La capacité d'emprunt ne peut pas être calculée avec ce taux d'intérêt."));
        QCOMPARE(boites.boites[0].icone, QMessageBox::Warning);

        const Affichage apres = affichage(window);
        QCOMPARE(apres.capacite, avant.capacite);
        QCOMPARE(apres.mensualite, avant.mensualite);
        QCOMPARE(apres.statut, avant.statut);

        // The window stays usable.
        saisir(window, QStringLiteral("4000"), QString(), QStringLiteral("3.5"),
               QStringLiteral("20 ans"));
        // A valid entry after the failure has to give the usual result, so the failed attempt
        // leaves nothing behind that affects the next one.
        calculer(window);
        QCOMPARE(affichage(window).capacite, QStringLiteral("241 396 €"));
    }

    void rien_ne_change_avant_le_clic()
    {
        MainWindow window;
        const QString statut_initial = window.statusBar()->currentMessage();
        saisir(window, QStringLiteral("9000"), QStringLiteral("100"), QStringLiteral("1"),
               QStringLiteral("30 ans"));
        // Lets queued events run, so that a recalculation posted by a field change, and not run at
        // once, would also be seen.
        QCoreApplication::processEvents();
        QCOMPARE(affichage(window).capacite, QStringLiteral("0 €"));
        QCOMPARE(affichage(window).mensualite, QStringLiteral("0 €"));
        QCOMPARE(affichage(window).statut, statut_initial);

        saisir(window, QStringLiteral("4000"), QString(), QStringLiteral("3.5"),
               QStringLiteral("20 ans"));
        calculer(window);
        // The same edits are repeated after a calculation, because a tab could react to typing
        // once it has a result even if it did not before.
        saisir(window, QStringLiteral("9000"), QStringLiteral("100"), QStringLiteral("1"),
               QStringLiteral("30 ans"));
        QCoreApplication::processEvents();
        QCOMPARE(affichage(window).capacite, QStringLiteral("241 396 €"));
        QCOMPARE(affichage(window).mensualite, QStringLiteral("1 400 €"));
        calculer(window);
        QVERIFY(affichage(window).capacite != QStringLiteral("241 396 €"));
        // The second click uses the values typed since the first: (9000 − 100) × 0.35 = 3115. This
        // also proves that the unchanged cards above were waiting for the click and that the edits
        // had not been lost.
        QCOMPARE(affichage(window).mensualite, QStringLiteral("3 115 €"));
    }

    // The tab neither reads nor writes current_result, and nothing outside its two
    // cards and the status bar changes.
    void independant_de_la_simulation()
    {
        MainWindow window;
        const std::optional<SimulationResult> simulation = simuler_credit(120000, 2.5, 180, 3000);
        QVERIFY(simulation);
        // The result is put straight into the window without running the simulation tab. Its
        // figures differ from the capacity tab's inputs, so a calculation that used them would not
        // give the default capacity below.
        Acces::current_result(window) = simulation;
        const QStringList autres = textes_hors_resultats(window);

        ModalAnswerer boites;
        calculer(window);
        QVERIFY(boites.boites.isEmpty());
        QCOMPARE(affichage(window).capacite, QStringLiteral("241 396 €"));

        const std::optional<SimulationResult> &apres = Acces::current_result(window);
        QVERIFY(apres);
        // Compares the whole result by value with the copy kept by the test, so a change inside it
        // is noticed, not just its removal.
        QVERIFY(*apres == *simulation);
        QCOMPARE(textes_hors_resultats(window), autres);

        // Nor does it create one.
        MainWindow autre;
        calculer(autre);
        // In a window that has run no simulation, the result has to remain absent after a capacity
        // calculation.
        QVERIFY(!Acces::current_result(autre));
    }

    void lien_vers_le_simulateur()
    {
        const QUrl attendue(QString::fromUtf8(WEBSITE_URL) + QStringLiteral("/simulateur"));
        UrlCatcher navigateur;
        // From here on Qt hands URLs of this scheme to the catcher's slot named "open" instead of
        // starting a browser. The scheme is taken from the expected address, so the two cannot
        // drift apart.
        QDesktopServices::setUrlHandler(attendue.scheme(), &navigateur, "open");

        MainWindow window;
        auto *lien
            = page_capacite(window)->findChild<QPushButton *>(QStringLiteral("secondaryButton"));
        QVERIFY(lien);
        const Affichage avant = affichage(window);
        lien->click();
        // The handler is a setting of the whole process, not of this window. It is removed before
        // the comparisons because a failed one leaves the function at once.
        QDesktopServices::unsetUrlHandler(attendue.scheme());

        QCOMPARE(navigateur.opened, QList<QUrl>({attendue}));
        // The list comparison works on QUrl objects and proves that a single address was opened.
        // This one compares the text, so the address must also read exactly as the configured site
        // followed by the path.
        QCOMPARE(navigateur.opened[0].toString(),
                 QString::fromUtf8(WEBSITE_URL) + QStringLiteral("/simulateur"));
        QCOMPARE(affichage(window).capacite, avant.capacite);
        QCOMPARE(affichage(window).statut, avant.statut);
    }
};

// Generates the main() that creates the application and runs the slots. The include after it
// brings in the meta-object code for the class above, without which its Q_OBJECT declarations
// would have no definitions.
QTEST_MAIN(CapaciteTabTest)
#include "capacite_tab_test.moc"
