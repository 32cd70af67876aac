// The scenario comparison tab: its table, and the payments one button writes.
#include "main_window.h"

#include "colors.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "window_test_helpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Drives the scenario comparison tab through its real widgets: the tests write amounts, rates and
// durations into table cells, click the page's button and compare the payment column with exact
// texts. The helpers find the button, click it, fill a row and read the three payments back. Each
// test builds its own window, so no edit or payment leaks into another. A row that can't be
// computed keeps the payment text it had, while the other rows and the status message are still
// updated, which is why the expected values mix dashes, old payments and new ones.
const QString tiret = QString(QChar(0x2014));  // the em dash of a payment not yet computed
// Expected after a click even when rows fail, so this message tells that the pass ended, not that
// a payment was written.
const QString statut_attendu = QStringLiteral("✅ Comparaison calculée");

// Searches by type because the button has no object name, which page_et_contenu_initial checks. A
// second push button on the page could make this return the wrong one.
QPushButton *bouton_calculer(MainWindow &window)
{
    return page_comparaison(window)->findChild<QPushButton *>();
}

// click() emits its signal before returning, so callers read the table straight afterwards.
// QVERIFY returns from this helper only: with no button the failure is recorded and the caller
// carries on.
void calculer(MainWindow &window)
{
    QPushButton *bouton = bouton_calculer(window);
    QVERIFY(bouton);
    bouton->click();
}

// Column 4 holds the payments, and rows 0 to 2 are scenarios A to C.
QStringList mensualites(QTableWidget *table)
{
    return {cell_text(table, 0, 4), cell_text(table, 1, 4), cell_text(table, 2, 4)};
}

// The three cells must already hold items, since item() returns null for an empty cell;
// cellules_sans_item therefore doesn't use this after removing items.
void saisir(QTableWidget *table, int ligne, const QString &montant, const QString &taux,
            const QString &duree)
{
    table->item(ligne, 1)->setText(montant);
    table->item(ligne, 2)->setText(taux);
    table->item(ligne, 3)->setText(duree);
}

// Every text of the window outside the comparison table: labels and the cells of
// the other tables, in the order of the widget tree.
QStringList textes_hors_comparaison(MainWindow &window)
{
    // The comparison table is left out because a click is meant to change it; everything else must
    // compare equal.
    return label_texts(window) + table_texts(window, {Acces::comparison_table(window)});
}

}  // namespace

// Qt Test runs the private slots as tests, and pairs une_ligne with une_ligne_data by the _data
// suffix, calling it once per row. A helper added among these slots would be run as a test too.
class ComparaisonTabTest : public QObject
{
    Q_OBJECT

private slots:
    void page_et_contenu_initial()
    {
        MainWindow window;
        QWidget *page = page_comparaison(window);
        auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
        QVERIFY(layout);
        QCOMPARE(layout->count(), 3);
        auto *info = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
        QVERIFY(info);
        QCOMPARE(info->text(),
                 QStringLiteral("📊 Comparez différents scénarios de crédit pour "
                                "trouver la meilleure option."));
        QCOMPARE(info->styleSheet(),
                 QStringLiteral("color: %1; padding: 10px;")
                     .arg(QString::fromUtf8(COLORS["text_secondary"])));
        QTableWidget *table = Acces::comparison_table(window);
        QCOMPARE(layout->itemAt(1)->widget(), table);
        auto *bouton = qobject_cast<QPushButton *>(layout->itemAt(2)->widget());
        QVERIFY(bouton);
        QCOMPARE(bouton->text(), QStringLiteral("🔢 Calculer les scénarios"));
        // An empty object name is part of the expectation; bouton_calculer relies on the type
        // alone.
        QCOMPARE(bouton->objectName(), QString());

        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 5);
        QStringList entetes;
        for (int c = 0; c < table->columnCount(); ++c) {
            entetes << table->horizontalHeaderItem(c)->text();
            QCOMPARE(table->horizontalHeader()->sectionResizeMode(c), QHeaderView::Stretch);
        }
        QCOMPARE(entetes,
                 QStringList({QStringLiteral("Scénario"), QStringLiteral("Montant"),
                              QStringLiteral("Taux"), QStringLiteral("Durée"),
                              QStringLiteral("Mensualité")}));
        // The user types scenarios straight into the table, so some edit trigger must stay on.
        QVERIFY(table->editTriggers() != QAbstractItemView::NoEditTriggers);
        // With sorting on, an edit could move a row, and the fixed row numbers used throughout
        // would point to another scenario.
        QVERIFY(!table->isSortingEnabled());

        // Spelled out code point by code point: ordinary spaces and the em dash.
        const QString montant = QStringLiteral("250") + QChar(0x20) + QStringLiteral("000")
            + QChar(0x20) + QChar(0x20AC);
        // Row by row, five cells each. B differs from A only in its rate and C only in its
        // duration.
        const QStringList attendu = {
            QStringLiteral("Scénario A"),
            montant,
            QStringLiteral("3.5%"),
            QStringLiteral("20 ans"),
            tiret,
            QStringLiteral("Scénario B"),
            montant,
            QStringLiteral("3.2%"),
            QStringLiteral("20 ans"),
            tiret,
            QStringLiteral("Scénario C"),
            montant,
            QStringLiteral("3.5%"),
            QStringLiteral("25 ans"),
            tiret,
        };
        QCOMPARE(cell_texts(table), attendu);
    }

    void contenu_initial_calcule()
    {
        MainWindow window;
        // Makes the later equality meaningful: the message must come from the click, not from
        // start-up.
        QVERIFY(window.statusBar()->currentMessage() != statut_attendu);
        ModalAnswerer boites;  // the tab must never show a modal widget
        calculer(window);
        // For A, r = 3.5 / 1200 and n = 240 months give q = (1 + r)^n ≈ 2.0117, and 250000 × r × q
        // / (q - 1) ≈ 1449.90, shown as 1 450.
        QCOMPARE(mensualites(Acces::comparison_table(window)),
                 QStringList({QStringLiteral("1 450 €"), QStringLiteral("1 412 €"),
                              QStringLiteral("1 252 €")}));
        QCOMPARE(window.statusBar()->currentMessage(), statut_attendu);
        QVERIFY(boites.titres.isEmpty());
    }

    void une_ligne_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("taux");
        QTest::addColumn<QString>("duree");
        QTest::addColumn<QString>("attendu");  // the em dash: the row keeps its text

        const auto ligne = [](const char *nom, const char *montant, const char *taux,
                              const char *duree, const QString &attendu) {
            QTest::newRow(nom) << QString::fromUtf8(montant) << QString::fromUtf8(taux)
                               << QString::fromUtf8(duree) << attendu;
        };
        // Each data row starts in a new window where the payment is still the dash, so an
        // unchanged dash means failure.
        const QString echec = tiret;
        // name                  amount         rate        duration        column 4
        ligne("initial", "250 000 €", "3.5%", "20 ans", "1 450 €");
        // The comma has two meanings: dropped from an amount, 250,000 being 250000, but a decimal
        // point in a rate, 3,5 being 3.5. The duration needs no unit.
        ligne("virgules", "250,000 €", "3,5%", "20", "1 450 €");
        ligne("décimales", "250000.50", "3.5", "20 ans", "1 450 €");
        ligne("1,5 vaut 15", "1,5", "0%", "1 an", "1 €");  // 1.5 would give "0 €"
        ligne("1,2e4 vaut 12e4", "1,2e4", "0", "10 ans", "1 000 €");  // 1.2e4 would give "100 €"
        ligne("3,2 %", "250 000 €", "3,2 %", "20 ans", "1 412 €");
        // Blanks around the number or before the percent sign are accepted in a rate, but not
        // inside the number.
        ligne("3, 5%", "250 000 €", "3, 5%", "20 ans", echec);
        // At rate 0, q - 1 would be 0, so the expected value is the plain division 250000 / 240 ≈
        // 1041.67.
        ligne("taux 0", "250 000 €", "0%", "20 ans", "1 042 €");
        // A negative duration is computed, not refused: n = -60 gives q ≈ 0.8397 and a negative q
        // - 1, hence about -3819.
        ligne("-5 ans", "250 000 €", "3.5%", "-5 ans", "-3 819 €");
        // Zero months makes q equal 1, so the divisor is 0; in the next row the plain division by
        // n has the same problem.
        ligne("0 ans", "250 000 €", "3.5%", "0 ans", echec);
        ligne("0 ans taux 0", "250 000 €", "0%", "0 ans", echec);
        ligne("020 ans", "250 000 €", "3.5%", "020 ans", "1 450 €");
        // Tabs count as blanks, both around the values and between the number and its unit.
        ligne("tabulations", "\t250 000 €\t", "\t3.5%\t", "\t20\tans\t", "1 450 €");
        // The duration's number must stand apart from its unit and be a whole number in ASCII
        // digits; a no-break space doesn't separate them.
        ligne("20ans", "250 000 €", "3.5%", "20ans", echec);
        ligne("20.5 ans", "250 000 €", "3.5%", "20.5 ans", echec);
        ligne("durée vide", "250 000 €", "3.5%", "", echec);
        ligne("durée blanche", "250 000 €", "3.5%", "   ", echec);
        ligne("espace insécable", "250 000 €", "3.5%", "20\u00A0ans", echec);
        ligne("chiffres arabes", "250 000 €", "3.5%", "\u0662\u0660 ans", echec);
        ligne("montant 0", "0", "3.5%", "20 ans", "0 €");
        ligne("montant négatif", "-250 000 €", "3.5%", "20 ans", "-1 450 €");
        ligne("montant vide", "", "3.5%", "20 ans", echec);
        ligne("montant abc", "abc", "3.5%", "20 ans", echec);
        // The words inf and nan are refused as input, unlike 1e400 below, which is a written
        // number that reads as infinity.
        ligne("montant inf", "inf", "3.5%", "20 ans", echec);
        ligne("montant nan", "nan", "3.5%", "20 ans", echec);
        ligne("montant hexadécimal", "0x10", "3.5%", "20 ans", echec);
        ligne("montant 1_000", "1_000", "3.5%", "20 ans", echec);
        ligne("montant pleine chasse", "\uFF11\uFF10\uFF10", "3.5%", "20 ans", echec);
        ligne("montant en EUR", "250000 EUR", "3.5%", "20 ans", echec);
        // 1 + r rounds to 1: q - 1 is zero
        ligne("taux 1e-14", "250 000 €", "1e-14", "20 ans", echec);
        // r = -1 makes the base 0, so q = 0 and the payment is 0. With the negative duration of
        // the next row, 0 is raised to a negative power and the row fails.
        ligne("taux -1200", "250 000 €", "-1200", "5 ans", "0 €");
        ligne("taux -1200 durée négative", "250 000 €", "-1200", "-5 ans", echec);
        // r ≈ 5.833 and n = 360 give q near 10^300, which still fits a double, so the payment is
        // almost P × r. At 7500, q would be near 10^309 and overflows.
        ligne("taux 7000 sur 30 ans", "250 000 €", "7000", "30 ans", "1 458 333 €");
        ligne("taux 7500 sur 30 ans", "250 000 €", "7500", "30 ans", echec);
        // q is near 10^152 and q / (q - 1) is practically 1, leaving the interest alone: 250000 ×
        // r ≈ 729.17.
        ligne("10 000 ans", "250 000 €", "3.5%", "10000 ans", "729 €");
        ligne("100 000 ans", "250 000 €", "3.5%", "100000 ans", echec);
        // 178956971 × 12 = 2147483652 exceeds the largest 32-bit int, 2147483647; 178956970 × 12 =
        // 2147483640 still fits.
        ligne("mois hors des int", "250 000 €", "3.5%", "178956971 ans", echec);
        ligne("années hors des int", "250 000 €", "3.5%", "99999999999999999999 ans", echec);
        // Huge durations that do fit: q overflows, or q underflows to 0.
        ligne("178956970 ans", "250 000 €", "3.5%", "178956970 ans", echec);
        // q underflows to 0, so a zero product is divided by -1 and keeps a minus sign in the
        // text.
        ligne("-178956970 ans", "250 000 €", "3.5%", "-178956970 ans", "-0 €");
        // A number beyond the doubles reads as an infinity; the payment follows IEEE.
        ligne("montant 1e400", "1e400", "3.5%", "20 ans", "infini €");
        ligne("montant -1e400", "-1e400 €", "3.5%", "20 ans", "-infini €");
        // An infinite rate makes numerator and divisor both infinite, and their quotient is NaN.
        // This row gets a text, whereas a finite rate whose q overflows fails.
        ligne("taux 1e400", "250 000 €", "1e400%", "20 ans", "indéfini €");
        ligne("montant 1e-400", "1e-400", "3.5%", "20 ans", "0 €");
    }

    // One edited row; the two others keep computing.
    void une_ligne()
    {
        QFETCH(QString, montant);
        QFETCH(QString, taux);
        QFETCH(QString, duree);
        QFETCH(QString, attendu);

        MainWindow window;
        QTableWidget *table = Acces::comparison_table(window);
        saisir(table, 0, montant, taux, duree);
        ModalAnswerer boites;  // the tab must never show a modal widget
        calculer(window);

        QCOMPARE(cell_text(table, 0, 4), attendu);
        QCOMPARE(cell_text(table, 0, 0), QStringLiteral("Scénario A"));
        // The inputs must stay as typed: reading them must not rewrite them in a normal form.
        QCOMPARE(cell_text(table, 0, 1), montant);
        QCOMPARE(cell_text(table, 0, 2), taux);
        QCOMPARE(cell_text(table, 0, 3), duree);
        QCOMPARE(cell_text(table, 1, 4), QStringLiteral("1 412 €"));
        QCOMPARE(cell_text(table, 2, 4), QStringLiteral("1 252 €"));
        QCOMPARE(window.statusBar()->currentMessage(), statut_attendu);
        QVERIFY(boites.titres.isEmpty());
    }

    void aucune_ligne_lisible()
    {
        MainWindow window;
        QTableWidget *table = Acces::comparison_table(window);
        saisir(table, 0, QStringLiteral("abc"), QStringLiteral("3.5%"), QStringLiteral("20 ans"));
        // Each row fails through a different column: amount, then rate, then a zero duration.
        saisir(table, 1, QStringLiteral("250 000 €"), QStringLiteral("x"),
               QStringLiteral("20 ans"));
        saisir(table, 2, QStringLiteral("250 000 €"), QStringLiteral("3.5%"),
               QStringLiteral("0 ans"));
        const QStringList avant = cell_texts(table);
        // Replaces the message so that the check after the click shows it was set again, even with
        // no payment written.
        window.statusBar()->showMessage(QStringLiteral("avant"));

        ModalAnswerer boites;  // the tab must never show a modal widget
        calculer(window);
        QCOMPARE(cell_texts(table), avant);
        QCOMPARE(window.statusBar()->currentMessage(), statut_attendu);
        QVERIFY(boites.titres.isEmpty());
    }

    void un_echec_garde_le_paiement_precedent()
    {
        MainWindow window;
        QTableWidget *table = Acces::comparison_table(window);
        calculer(window);

        // Edits alone change no payment.
        saisir(table, 0, QStringLiteral("100 000 €"), QStringLiteral("3.5%"),
               QStringLiteral("0 ans"));
        // Row 0 now fails on its duration and keeps 1 450, computed from its earlier inputs; row 1
        // is valid and moves to 920 on the next click.
        saisir(table, 1, QStringLiteral("100 000 €"), QStringLiteral("2%"),
               QStringLiteral("10 ans"));
        QCOMPARE(mensualites(table),
                 QStringList({QStringLiteral("1 450 €"), QStringLiteral("1 412 €"),
                              QStringLiteral("1 252 €")}));

        // The first click already left the expected message, so without this the last check would
        // pass whatever the second click did.
        window.statusBar()->showMessage(QStringLiteral("avant"));
        calculer(window);
        QCOMPARE(mensualites(table),
                 QStringList({QStringLiteral("1 450 €"), QStringLiteral("920 €"),
                              QStringLiteral("1 252 €")}));
        QCOMPARE(window.statusBar()->currentMessage(), statut_attendu);
    }

    void deux_clics_memes_textes()
    {
        MainWindow window;
        QTableWidget *table = Acces::comparison_table(window);
        saisir(table, 1, QStringLiteral("180 000 €"), QStringLiteral("4,1 %"),
               QStringLiteral("15 ans"));
        saisir(table, 2, QStringLiteral("250 000 €"), QStringLiteral("3.5%"),
               QStringLiteral("ans"));
        calculer(window);
        const QStringList premier = cell_texts(table);
        QCOMPARE(mensualites(table),
                 QStringList({QStringLiteral("1 450 €"), QStringLiteral("1 340 €"), tiret}));
        calculer(window);
        // Payments aren't fed back into the calculation, and a failed row stays as it was, so a
        // repeat changes nothing.
        QCOMPARE(cell_texts(table), premier);
    }

    // A cell without an item fails its row, except in the name and payment columns,
    // which are never read.
    void cellules_sans_item()
    {
        MainWindow window;
        QTableWidget *table = Acces::comparison_table(window);
        // takeItem hands the item over to the caller, which must delete it.
        delete table->takeItem(0, 1);
        table->setItem(1, 3, nullptr);
        delete table->takeItem(2, 0);
        // Row 2 loses its payment cell but must still show 1 252, so the click has to create the
        // item it writes to.
        delete table->takeItem(2, 4);
        QCOMPARE(cell_text(table, 0, 1), QStringLiteral("<none>"));
        QCOMPARE(cell_text(table, 1, 3), QStringLiteral("<none>"));

        calculer(window);
        QCOMPARE(mensualites(table), QStringList({tiret, tiret, QStringLiteral("1 252 €")}));
        QCOMPARE(cell_text(table, 0, 1), QStringLiteral("<none>"));
        QCOMPARE(cell_text(table, 1, 3), QStringLiteral("<none>"));
        QCOMPARE(window.statusBar()->currentMessage(), statut_attendu);

        // Now the rates go too. Rows 0 and 1 were failing already; row 2 starts to fail and must
        // keep its 1 252.
        delete table->takeItem(0, 2);
        delete table->takeItem(1, 2);
        delete table->takeItem(2, 2);
        window.statusBar()->showMessage(QStringLiteral("avant"));
        calculer(window);
        QCOMPARE(mensualites(table), QStringList({tiret, tiret, QStringLiteral("1 252 €")}));
        QCOMPARE(window.statusBar()->currentMessage(), statut_attendu);
    }

    void independant_de_la_simulation()
    {
        MainWindow window;
        // Values unlike those of the three scenarios, so a mix-up between the simulation and the
        // table would show in the payment.
        const std::optional<SimulationResult> simulation = simuler_credit(120000, 2.5, 180, 3000);
        QVERIFY(simulation);
        Acces::current_result(window) = simulation;
        // Taken after the result is put in place, so that only changes made by the click can make
        // a difference.
        const QStringList autres = textes_hors_comparaison(window);

        calculer(window);
        QCOMPARE(cell_text(Acces::comparison_table(window), 0, 4), QStringLiteral("1 450 €"));

        const std::optional<SimulationResult> &apres = Acces::current_result(window);
        QVERIFY(apres);
        QVERIFY(*apres == *simulation);
        QCOMPARE(textes_hors_comparaison(window), autres);

        // The opposite case: in a window without a simulation, the click must not create one.
        MainWindow autre;
        calculer(autre);
        QVERIFY(!Acces::current_result(autre));
    }
};

// Supplies a main with a QApplication, which widgets need. The moc include comes after it because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ComparaisonTabTest)
#include "comparaison_tab_test.moc"
