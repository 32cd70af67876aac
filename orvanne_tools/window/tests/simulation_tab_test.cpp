// The loan simulation tab: its fields and cards, the refused amounts, the
// calculation failures, the debt-ratio card and the slider.
#include "main_window.h"

#include "input_field.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "result_card.h"
#include "window_test_helpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

namespace {

// Both strings are compared with the ratio card's whole style sheet, so a change of font size or
// weight in the window fails these tests just as a change of colour does.
const QString ROUGE = QStringLiteral("color: #EF4444; font-size: 28px; font-weight: bold;");
const QString VERT = QStringLiteral("color: #22C55E; font-size: 28px; font-weight: bold;");

// Clicks "🔢 CALCULER"; false when the button is missing.
bool cliquer_calculer(MainWindow &window)
{
    QPushButton *bouton = find_button(window, QStringLiteral("🔢 CALCULER"));
    if (!bouton)
        return false;
    // click() returns only after the connected slots have run, so callers can read the cards on
    // the next line. A message box raised by the click also opens inside this call, which is why
    // tests create their ModalAnswerer beforehand.
    bouton->click();
    return true;
}

// Replaces the whole text at once. setText emits textChanged but not textEdited, so this does not
// stand for typing key by key.
void saisir(InputField *champ, const QString &texte)
{
    champ->input()->setText(texte);
}

// Everything that a simulation may change, to show that a click changed nothing.
struct Etat
{
    // The shown texts in a fixed order: payment, total cost, interest, debt ratio.
    QStringList cartes;
    QString style_ratio;
    QString statut;
    int lignes;
    QString derniere_ligne;
    // This and duree_mois stay empty while the window holds no result, so "no result" and "some
    // result" never compare equal.
    std::optional<double> mensualite;
    std::optional<int> duree_mois;

    // Copies everything by value, so a snapshot taken before a click stays as it was. The input
    // fields, the slider and its label are left out on purpose: tests change them between two
    // snapshots and still expect equality.
    static Etat de(MainWindow &w)
    {
        Etat e;
        for (ResultCard *carte : {Acces::mensualite_card(w), Acces::cout_total_card(w),
                                  Acces::cout_interets_card(w), Acces::taux_endettement_card(w)})
            e.cartes << carte->value_label()->text();
        e.style_ratio = Acces::taux_endettement_card(w)->value_label()->styleSheet();
        e.statut = w.statusBar()->currentMessage();
        QTableWidget *table = Acces::amort_table(w);
        // The row count has to be read before the loop below, which uses it both as its guard and
        // to find the last row: 240 rows give row 239, and an empty table leaves derniere_ligne
        // empty instead of asking for row -1.
        e.lignes = table->rowCount();
        for (int c = 0; e.lignes > 0 && c < 5; ++c)
            e.derniere_ligne += table->item(e.lignes - 1, c)->text() + QLatin1Char('|');
        if (const auto &r = Acces::current_result(w)) {
            e.mensualite = r->mensualite;
            e.duree_mois = r->duree_mois;
        }
        return e;
    }

    // Compares member by member, the payment exactly: an untouched result holds the very same
    // double, so no tolerance is needed. A recalculation with identical inputs would also compare
    // equal, so tests must alter an input before they compare.
    bool operator==(const Etat &) const = default;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after, which then runs once per row. Every test builds its own
// MainWindow, so no result, field text or slider position passes from one to the next. The usual
// path is to fill the fields, click, then read the cards, the status bar, the schedule and the
// stored result; tests of refusals compare Etat snapshots from before and after instead.
class SimulationTabTest : public QObject
{
    Q_OBJECT

private slots:
    void page_before_any_click()
    {
        MainWindow window;
        QCOMPARE(Acces::montant_input(window)->input()->text(), QStringLiteral("250000"));
        QCOMPARE(Acces::taux_input(window)->input()->text(), QStringLiteral("3.5"));
        QCOMPARE(Acces::revenus_input(window)->input()->text(), QStringLiteral("4000"));
        QSlider *slider = Acces::duree_slider(window);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->minimum(), 5);
        QCOMPARE(slider->maximum(), 30);
        QCOMPARE(slider->value(), 20);
        QCOMPARE(Acces::duree_label(window)->text(), QStringLiteral("20 ans"));
        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), QStringLiteral("0 €"));
        QCOMPARE(Acces::cout_total_card(window)->value_label()->text(), QStringLiteral("0 €"));
        QCOMPARE(Acces::cout_interets_card(window)->value_label()->text(), QStringLiteral("0 €"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->text(),
                 QStringLiteral("0 %"));
        QVERIFY(Acces::taux_endettement_card(window)->value_label()->styleSheet().contains(
            QStringLiteral("color: #EAB308")));
        QVERIFY(!Acces::current_result(window));

        // Relies on the amount field sitting two levels below the page. Another container between
        // them would make the search for direct children start at the wrong widget and miss the
        // groups.
        QWidget *page = Acces::montant_input(window)->parentWidget()->parentWidget();
        QStringList groupes;
        for (auto *groupe : page->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            groupes << groupe->title();
        QCOMPARE(
            groupes,
            QStringList({QStringLiteral("📝 Paramètres du crédit"), QStringLiteral("📊 Résultats")}));
    }

    void simulation_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("taux");
        QTest::addColumn<int>("annees");
        QTest::addColumn<QStringList>("cartes");  // payment, total, interest, ratio
        QTest::addColumn<QString>("style_ratio");
        QTest::addColumn<QString>("statut");

        // The status bar groups thousands with a comma, the cards with a space. For the defaults,
        // 250000 at 3.5 % over 240 months costs 1449.90 a month: 347 976 in total, 97 976 of it
        // interest, and 1449.90 / 4000 = 36.2 %, above the limit of 35 and so red.
        const QString debut = QStringLiteral("✅ Simulation calculée - Mensualité: ");
        // Income 4000 unless the row says otherwise.
        QTest::newRow("defaults") << "250000"
                                  << "3.5" << 20
                                  << QStringList({"1 450 €", "347 976 €", "97 976 €", "36.2 %"})
                                  << ROUGE << debut + "1,450 €";
        // With a rate of 0 the annuity formula becomes 0 / 0, so the payment has to be the plain
        // division 250000 / 240 = 1041.67.
        QTest::newRow("rate 0") << "250000"
                                << "0" << 20
                                << QStringList({"1 042 €", "250 000 €", "0 €", "26.0 %"}) << VERT
                                << debut + "1,042 €";
        // An empty rate counts as 0 and gives the same figures as the row above, whereas an empty
        // amount is refused.
        QTest::newRow("empty rate")
            << "250000"
            << "" << 20 << QStringList({"1 042 €", "250 000 €", "0 €", "26.0 %"}) << VERT
            << debut + "1,042 €";
        // A negative rate is accepted: less is paid back than was borrowed, so the interest is 225
        // 729 - 250 000 = -24 271.
        QTest::newRow("rate -1") << "250000"
                                 << "-1" << 20
                                 << QStringList({"941 €", "225 729 €", "-24 271 €", "23.5 %"})
                                 << VERT << debut + "941 €";
        // The ratio is not capped at 100: 4547.94 / 4000 gives 113.7 %.
        QTest::newRow("5 years") << "250000"
                                 << "3.5" << 5
                                 << QStringList({"4 548 €", "272 876 €", "22 876 €", "113.7 %"})
                                 << ROUGE << debut + "4,548 €";
        // The comma is the decimal point of the reading: 250,000 is 250.
        QTest::newRow("250,000") << "250,000"
                                 << "3.5" << 20 << QStringList({"1 €", "348 €", "98 €", "0.0 %"})
                                 << VERT << debut + "1 €";
        // Spaces inside the amount are ignored, so the figures are those of the default loan.
        QTest::newRow("250 000") << "250 000"
                                 << "3.5" << 20
                                 << QStringList({"1 450 €", "347 976 €", "97 976 €", "36.2 %"})
                                 << ROUGE << debut + "1,450 €";
        QTest::newRow("2 million")
            << "2000000"
            << "3.5" << 5 << QStringList({"36 383 €", "2 183 009 €", "183 009 €", "909.6 %"})
            << ROUGE << debut + "36,383 €";
    }

    void simulation()
    {
        QFETCH(QString, montant);
        QFETCH(QString, taux);
        QFETCH(int, annees);
        QFETCH(QStringList, cartes);
        QFETCH(QString, style_ratio);
        QFETCH(QString, statut);

        MainWindow window;
        saisir(Acces::montant_input(window), montant);
        saisir(Acces::taux_input(window), taux);
        Acces::duree_slider(window)->setValue(annees);
        // Created before the click so that an unexpected box is recorded and fails the check
        // below, instead of holding the click open.
        ModalAnswerer reponses;
        QVERIFY(cliquer_calculer(window));

        QVERIFY(reponses.boites.isEmpty());
        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), cartes[0]);
        QCOMPARE(Acces::cout_total_card(window)->value_label()->text(), cartes[1]);
        QCOMPARE(Acces::cout_interets_card(window)->value_label()->text(), cartes[2]);
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->text(), cartes[3]);
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->styleSheet(), style_ratio);
        QCOMPARE(window.statusBar()->currentMessage(), statut);
        // Must come before the next line: a failed QVERIFY leaves the test, so an empty result is
        // never dereferenced.
        QVERIFY(Acces::current_result(window));
        QCOMPARE(Acces::current_result(window)->duree_mois, annees * 12);
        // The schedule has one row per month, so 20 years make 240 rows.
        QCOMPARE(Acces::amort_table(window)->rowCount(), annees * 12);
    }

    void default_simulation_fills_the_schedule()
    {
        MainWindow window;
        QVERIFY(cliquer_calculer(window));
        const auto &resultat = Acces::current_result(window);
        QVERIFY(resultat);
        // QCOMPARE allows doubles a tiny relative difference, so this pins the unrounded payment
        // without depending on its last bit.
        QCOMPARE(resultat->mensualite, 1449.8992949577294);
        QCOMPARE(resultat->taux_endettement, 36.247482373943235);
        QTableWidget *table = Acces::amort_table(window);
        QCOMPARE(table->rowCount(), 240);
        // Month, payment, principal, interest, balance left. The first interest is 250000 * 0.035
        // / 12 = 729.17, the principal 1449.90 - 729.17 = 720.73, and the balance 250000 - 720.73
        // = 249 279.27.
        const QStringList premiere = {"1", "1 449.90 €", "720.73 €", "729.17 €", "249 279.27 €"};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(table->item(0, c)->text(), premiere[c]);
    }

    // The colour test is inclusive and looks at the unrounded ratio.
    void ratio_boundary_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("style_ratio");
        QTest::newRow("exactly 35") << "84000" << VERT;  // payment 350 of 1000
        // 84096 / 240 = 350.4, which is 35.04 % of 1000. Rounding before the colour test would
        // turn this row green.
        QTest::newRow("35.04") << "84096" << ROUGE;  // shown as 35.0 % too
    }

    void ratio_boundary()
    {
        QFETCH(QString, montant);
        QFETCH(QString, style_ratio);
        MainWindow window;
        saisir(Acces::montant_input(window), montant);
        // Without interest the payment is the amount divided by the 240 months of the default
        // duration, which lets the first row land on exactly 35.
        saisir(Acces::taux_input(window), QStringLiteral("0"));
        saisir(Acces::revenus_input(window), QStringLiteral("1000"));
        QVERIFY(cliquer_calculer(window));
        // Both rows show the same payment and the same percentage, so only the style tells them
        // apart.
        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), QStringLiteral("350 €"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->text(),
                 QStringLiteral("35.0 %"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->styleSheet(), style_ratio);
    }

    void refused_amount_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<bool>("apres_simulation");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("-5") << "-5" << true;
        QTest::newRow("abc") << "abc" << true;
        // Negative zero is not less than zero: a check for negative amounts alone would let it
        // through.
        QTest::newRow("-0") << "-0" << true;
        // Here no earlier result exists, so the refusal must leave the initial page as it was.
        QTest::newRow("abc, first click") << "abc" << false;
    }

    void refused_amount()
    {
        QFETCH(QString, montant);
        QFETCH(bool, apres_simulation);
        MainWindow window;
        if (apres_simulation)
            QVERIFY(cliquer_calculer(window));
        const Etat avant = Etat::de(window);

        saisir(Acces::montant_input(window), montant);
        // A calculation that fell back on the earlier amount would now give another payment than
        // at 3.5 %, and the snapshots would differ.
        saisir(Acces::taux_input(window), QStringLiteral("2"));
        ModalAnswerer reponses;
        QVERIFY(cliquer_calculer(window));

        // Checked first because the next lines index the list.
        QCOMPARE(reponses.boites.size(), 1);
        QCOMPARE(reponses.boites[0].icone, QMessageBox::Warning);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(reponses.boites[0].texte, QStringLiteral("Veuillez saisir un montant valide."));
        QVERIFY(Etat::de(window) == avant);
        // A refusal neither creates a result nor discards the earlier one.
        QCOMPARE(Acces::current_result(window).has_value(), apres_simulation);
    }

    // Only the rate can make the loan impossible to compute: 1 + r rounds to 1,
    // r is exactly -2 over an even number of months, or (1 + r)^n overflows.
    void calculation_failure_data()
    {
        QTest::addColumn<QString>("taux");
        QTest::addColumn<int>("annees");
        // 1e-14 / 1200 is about 8e-18, far too small to change a double of 1, so 1 - (1 + r)^-n is
        // 0.
        QTest::newRow("1e-14") << "1e-14" << 20;
        // r = -2400 / 1200 = -2, so 1 + r is -1, and its 240th power is 1: the divisor is 0 again.
        QTest::newRow("-2400") << "-2400" << 20;
        // r = 6.25, and 7.25^360 is about 10^309, beyond a double's range. Over 20 years the power
        // is about 10^206 and still fits, hence the longer duration.
        QTest::newRow("7500 over 30 years") << "7500" << 30;
    }

    void calculation_failure()
    {
        QFETCH(QString, taux);
        QFETCH(int, annees);
        MainWindow window;
        QVERIFY(cliquer_calculer(window));
        const Etat avant = Etat::de(window);

        saisir(Acces::taux_input(window), taux);
        // An income of 9000 would bring the ratio of the first loan down to 16.1 %, so a ratio
        // card updated before the failure was noticed would show in the comparison.
        saisir(Acces::revenus_input(window), QStringLiteral("9000"));
        Acces::duree_slider(window)->setValue(annees);
        ModalAnswerer reponses;
        QVERIFY(cliquer_calculer(window));

        QCOMPARE(reponses.boites.size(), 1);
        QCOMPARE(reponses.boites[0].icone, QMessageBox::Warning);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(reponses.boites[0].texte,
                 QStringLiteral("Ce prêt ne peut pas être calculé avec ce taux d'intérêt."));
        // Nothing may be half updated: the cards, the status, the schedule and the stored result
        // all still belong to the first simulation.
        QVERIFY(Etat::de(window) == avant);
    }

    // Without a positive income the ratio card keeps what it showed, although
    // the new result holds a ratio of 0.
    void income_not_positive_keeps_the_ratio_data()
    {
        QTest::addColumn<QString>("revenus");
        QTest::newRow("empty") << "";
        QTest::newRow("0") << "0";
        QTest::newRow("negative") << "-100";
        QTest::newRow("not a number") << "abc";
    }

    void income_not_positive_keeps_the_ratio()
    {
        QFETCH(QString, revenus);
        MainWindow window;
        QVERIFY(cliquer_calculer(window));
        // At the former income of 4000 this loan's ratio would be 14.5 %, so the 36.2 % expected
        // below can only be left over from the first click.
        saisir(Acces::montant_input(window), QStringLiteral("100000"));
        saisir(Acces::revenus_input(window), revenus);
        QVERIFY(cliquer_calculer(window));

        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), QStringLiteral("580 €"));
        QCOMPARE(Acces::cout_total_card(window)->value_label()->text(),
                 QStringLiteral("139 190 €"));
        QCOMPARE(Acces::cout_interets_card(window)->value_label()->text(),
                 QStringLiteral("39 190 €"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->text(),
                 QStringLiteral("36.2 %"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->styleSheet(), ROUGE);
        // The tolerance for doubles is relative, so against 0.0 only an exact zero passes. The
        // card and the stored result differ here by design.
        QCOMPARE(Acces::current_result(window)->taux_endettement, 0.0);
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("✅ Simulation calculée - Mensualité: 580 €"));
    }

    void no_income_ever_keeps_the_initial_ratio()
    {
        MainWindow window;
        // Taken before the click, to compare the whole style and not just its colour.
        const QString style = Acces::taux_endettement_card(window)->value_label()->styleSheet();
        saisir(Acces::revenus_input(window), QString());
        QVERIFY(cliquer_calculer(window));
        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), QStringLiteral("1 450 €"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->text(),
                 QStringLiteral("0 %"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->styleSheet(), style);
        QVERIFY(style.contains(QStringLiteral("#EAB308")));
    }

    void slider_moves_the_label_only()
    {
        MainWindow window;
        QVERIFY(cliquer_calculer(window));
        const Etat avant = Etat::de(window);

        Acces::duree_slider(window)->setValue(5);
        QCOMPARE(Acces::duree_label(window)->text(), QStringLiteral("5 ans"));
        QVERIFY(Etat::de(window) == avant);
        // Goes through the slider's own key handling, 5 + 10 = 15, to show that the label follows
        // the keyboard as well as setValue.
        QTest::keyClick(Acces::duree_slider(window), Qt::Key_PageUp);  // ten years a page
        QCOMPARE(Acces::duree_label(window)->text(), QStringLiteral("15 ans"));
        // The slider clamps 40 to its maximum, so the label reads 30.
        Acces::duree_slider(window)->setValue(40);
        QCOMPARE(Acces::duree_label(window)->text(), QStringLiteral("30 ans"));
        QVERIFY(Etat::de(window) == avant);

        // The new duration counts only from the next click, which then rebuilds the schedule with
        // 5 * 12 = 60 rows.
        Acces::duree_slider(window)->setValue(5);
        QVERIFY(cliquer_calculer(window));
        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), QStringLiteral("4 548 €"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->text(),
                 QStringLiteral("113.7 %"));
        QCOMPARE(Acces::taux_endettement_card(window)->value_label()->styleSheet(), ROUGE);
        QCOMPARE(Acces::amort_table(window)->rowCount(), 60);
    }
};

// Supplies a main that creates the QApplication widgets need. The .moc include has to follow the
// class, since Q_OBJECT is used here in a source file and not in a header.
QTEST_MAIN(SimulationTabTest)
#include "simulation_tab_test.moc"
