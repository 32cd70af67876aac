// The amortization tab: the schedule table, the PDF notice and the export of the
// schedule file. What the export does to each kind of target is in
// export_targets_test.
#include "main_window.h"

#include "export_csv.h"
#include "input_field.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "orvanne_config.h"
#include "qt_string.h"
#include "textes.h"
#include "window_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected header in UTF-8 and without a line ending, because the ending differs by platform
// and the tests add it themselves. The two "é" and the "ê" take two bytes each, so its 48
// characters fill 51 bytes.
const QByteArray ENTETE = "Mois;Mensualité;Capital;Intérêts;Capital Restant";

// Sets the amount, the rate and the duration of the simulation tab, then runs it.
void simuler(MainWindow &window, const QString &montant, const QString &taux, int annees)
{
    // The values go in as text, not as numbers, so that the window's own reading of the fields is
    // under test too. That is how "-0" and "1e400" reach the calculation in exported_lines. The
    // tests create their answerer after this call, so a simulation that opened a modal box here
    // would find no answerer waiting for it.
    Acces::montant_input(window)->input()->setText(montant);
    Acces::taux_input(window)->input()->setText(taux);
    Acces::duree_slider(window)->setValue(annees);
    Acces::calculer_simulation(window);
}

// Clicks "📊 Exporter en Excel" while the answerer stands by; false without the button.
bool exporter(MainWindow &window)
{
    // The button is looked up by its exact label, emoji included, so a changed label makes the
    // callers fail rather than pass unnoticed.
    QPushButton *excel
        = find_button(*page_amortissement(window), QStringLiteral("📊 Exporter en Excel"));
    // A QVERIFY here would leave this helper and let the test go on. Returning false lets the
    // caller wrap the call in its own QVERIFY, which ends the test itself.
    if (!excel)
        return false;
    // click() runs the connected slot before it returns, so the dialogs have been opened and
    // answered by the next line. The ModalAnswerer therefore has to exist before this call, and
    // its records can be read right after it.
    excel->click();
    return true;
}

// Creates the file or empties an existing one, then writes the bytes unchanged, as the open mode
// has no text translation. The file is closed when the function ends, so its content is on disk
// before the window looks at it. A failed check marks the test as failed but leaves this helper
// alone, not the test that called it.
void ecrire(const QString &chemin, const QByteArray &contenu)
{
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    QCOMPARE(fichier.write(contenu), contenu.size());
}

// Hidden entries are listed as well, so a temporary file with a leading dot left beside the export
// would show up. "." and ".." are left out, which makes the list of an untouched folder empty, and
// sorting by name lets the callers compare whole lists.
QStringList entrees(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                   QDir::Name);
}

// The file the program writes for a schedule, in this platform's line endings.
QByteArray attendu(const SimulationResult &resultat)
{
    // This takes the same CSV text function as its source, so by itself it cannot reveal a wrong
    // format. The tests with literal lines do that, and this comparison extends the check to the
    // rows between them.
    return QByteArray::fromStdString(texte_csv(resultat.tableau_amortissement));
}

}  // namespace

// Every test builds its own MainWindow, so none depends on a simulation run by another. A slot
// whose name ends in _data supplies the rows for the slot of the same name, which Qt Test then
// runs once per row.
class AmortissementTabTest : public QObject
{
    Q_OBJECT

private slots:
    void page_before_any_simulation()
    {
        MainWindow window;
        QTableWidget *table = Acces::amort_table(window);
        // The page is reached through the table's parent, so the label and the buttons below are
        // searched for in the widget that directly holds the table.
        QWidget *page = table->parentWidget();
        auto *info = page->findChild<QLabel *>();
        QVERIFY(info);
        QCOMPARE(
            info->text(),
            QStringLiteral("📋 Tableau d'amortissement détaillé (lancez d'abord une simulation)"));
        QCOMPARE(info->styleSheet(), QStringLiteral("color: #64748B; padding: 10px;"));

        // The column count is checked before the titles are read: horizontalHeaderItem gives null
        // for a column that does not exist, and the loop uses its result without a test.
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->rowCount(), 0);
        QStringList titres;
        for (int c = 0; c < 5; ++c)
            titres << table->horizontalHeaderItem(c)->text();
        QCOMPARE(titres,
                 QStringList({"Mois", "Mensualité", "Capital", "Intérêts", "Capital Restant"}));
        for (int c = 0; c < 5; ++c)
            QCOMPARE(table->horizontalHeader()->sectionResizeMode(c), QHeaderView::Stretch);
        // Sorting has to stay off for row r to remain month r + 1. The tests that read or edit
        // cells by row number depend on that order.
        QVERIFY(!table->isSortingEnabled());
        // The window is not shown in this test, so isVisible() would be false whatever the
        // setting. isHidden() tells whether the row header was itself hidden.
        QVERIFY(!table->verticalHeader()->isHidden());

        QStringList boutons;
        // Comparing the full list of labels also proves that there is no third push button on the
        // page. The table's corner button does not count, since it is not a QPushButton.
        for (QPushButton *b : page->findChildren<QPushButton *>()) {
            boutons << b->text();
            QCOMPARE(b->objectName(), QStringLiteral("secondaryButton"));
        }
        QCOMPARE(boutons, QStringList({"📄 Exporter en PDF", "📊 Exporter en Excel"}));
    }

    void export_refused_before_a_simulation()
    {
        MainWindow window;
        // The answerer is given a usable path on purpose. If the save dialog did open, it would be
        // accepted and recorded, so the empty dialog list below shows that the refusal comes
        // before the user is asked for a file.
        ModalAnswerer reponses(QDir::temp().filePath(QStringLiteral("jamais.csv")));
        QVERIFY(exporter(window));
        QVERIFY(reponses.dialogues.isEmpty());
        QCOMPARE(reponses.boites.size(), 1);
        QCOMPARE(reponses.boites[0].icone, QMessageBox::Warning);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Erreur"));
        QCOMPARE(reponses.boites[0].texte, QStringLiteral("Lancez d'abord une simulation."));
    }

    void pdf_notice_data()
    {
        // The notice must be the same with and without a result, unlike the CSV export, which is
        // refused until a simulation has run.
        QTest::addColumn<bool>("apres_simulation");
        QTest::newRow("before a simulation") << false;
        QTest::newRow("after a simulation") << true;
    }

    void pdf_notice()
    {
        QFETCH(bool, apres_simulation);
        MainWindow window;
        if (apres_simulation)
            simuler(window, "250000", "3.5", 20);
        // Read after the simulation, because running one may change the message by itself. The
        // final comparison then concerns the click alone.
        const QString statut = window.statusBar()->currentMessage();
        ModalAnswerer reponses;
        QPushButton *pdf
            = find_button(*page_amortissement(window), QStringLiteral("📄 Exporter en PDF"));
        QVERIFY(pdf);
        pdf->click();

        // The PDF button opens no save dialog and creates no file name: its whole effect is one
        // information box that points to the web simulator.
        QVERIFY(reponses.dialogues.isEmpty());
        QCOMPARE(reponses.boites.size(), 1);
        QCOMPARE(reponses.boites[0].icone, QMessageBox::Information);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Export PDF"));
        QCOMPARE(reponses.boites[0].texte,
                 QStringLiteral("Pour un export PDF complet avec graphiques,\nvisitez ")
                     + QString::fromUtf8(WEBSITE_URL) + QStringLiteral("/simulateur"));
        QCOMPARE(window.statusBar()->currentMessage(), statut);
    }

    void cancelled_dialog_writes_nothing()
    {
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        MainWindow window;
        simuler(window, "250000", "3.5", 20);
        ModalAnswerer reponses;  // no path: the dialog is cancelled
        QVERIFY(exporter(window));

        // One recorded dialog shows that the export got as far as asking for a path. The absence
        // of a box shows that cancelling is silent, neither an error nor a success.
        QCOMPARE(reponses.dialogues.size(), 1);
        QVERIFY(reponses.boites.isEmpty());
        QVERIFY(entrees(dossier.path()).isEmpty());
    }

    void default_simulation_exported_byte_for_byte()
    {
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("amortissement.csv"));
        MainWindow window;
        simuler(window, "250000", "3.5", 20);
        const QString statut = window.statusBar()->currentMessage();
        ModalAnswerer reponses(chemin);
        QVERIFY(exporter(window));

        QCOMPARE(reponses.dialogues.size(), 1);
        QCOMPARE(reponses.dialogues[0].titre, QStringLiteral("Exporter"));
        QCOMPARE(reponses.dialogues[0].filtres, QStringList({"CSV (*.csv)"}));
        QCOMPARE(reponses.dialogues[0].propose.size(), 1);
        // The proposed folder depends on the machine, so just the file name at the end is fixed.
        // The leading slash ensures that it is the whole name and not the tail of a longer one.
        QVERIFY(reponses.dialogues[0].propose[0].endsWith(QStringLiteral("/amortissement.csv")));
        // Nothing exists at this path yet, so there is no question about replacing a file. That is
        // why the first box is already the success message and can be read as boites[0].
        QCOMPARE(reponses.questions(), 0);
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(reponses.boites[0].icone, QMessageBox::Information);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Succès"));
        QCOMPARE(reponses.boites[0].texte, QStringLiteral("Fichier exporté: ") + chemin);
        // Success is reported in the box alone, and the status bar keeps the message the
        // simulation left there.
        QCOMPARE(window.statusBar()->currentMessage(), statut);

        const QByteArray contenu = read_file(chemin);
#ifdef Q_OS_WIN
        const QByteArray fin_de_ligne = "\r\n";
#else
        const QByteArray fin_de_ligne = "\n";
        QVERIFY(!contenu.contains('\r'));
#endif
        // First month: 250000 × 3.5 % / 12 = 729.17 of interest, 1449.90 − 729.17 = 720.73 of
        // capital, and 250000 − 720.73 = 249279.27 still owed. The payment is written 1449.9
        // because the file drops a trailing zero, where the table shows two decimals.
        QVERIFY(contenu.startsWith(ENTETE + fin_de_ligne + "1;1449.9;720.73;729.17;249279.27"
                                   + fin_de_ligne + "2;1449.9;722.83;727.06;248556.43"
                                   + fin_de_ligne));
        QVERIFY(contenu.endsWith(fin_de_ligne + "240;1449.9;1445.68;4.22;0.0" + fin_de_ligne));
        // One header and 240 months make 241 lines. The count includes the last line, which
        // therefore needs its own line ending.
        QCOMPARE(contenu.count(fin_de_ligne), 241);
        QVERIFY(!contenu.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(contenu.indexOf(fin_de_ligne), 51);  // 48 characters, 51 bytes
        // The literals above fix the two ends of the file, and this comparison covers the months
        // between them.
        QCOMPARE(contenu, attendu(*Acces::current_result(window)));
    }

    // The export of 180 000 € at the default rate and duration is the reference
    // file that the Windows session compares its own export with: the same bytes
    // on every system, but Windows' CR LF line endings.
    void export_equals_the_reference_file()
    {
        QFile reference(QStringLiteral(ORVANNE_REFERENCE_EXPORT));
        // The second argument prints the path when the file cannot be opened, which tells a wrong
        // build setting apart from a wrong export.
        QVERIFY2(reference.open(QIODevice::ReadOnly), ORVANNE_REFERENCE_EXPORT);
        QByteArray attendu_ici = reference.readAll();
        // The reference has to hold bare LF endings. A CR brought in by a checkout that converts
        // line endings would become CR CR LF in the replacement made on Windows, so it is caught
        // here, before the exports are compared.
        QVERIFY(!attendu_ici.contains('\r'));
#ifdef Q_OS_WIN
        attendu_ici.replace("\n", "\r\n");
#endif
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("amortissement.csv"));
        MainWindow window;
        simuler(window, "180000", "3.5", 20);
        ModalAnswerer reponses(chemin);
        QVERIFY(exporter(window));
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Succès"));
        QCOMPARE(read_file(chemin), attendu_ici);
    }

    // Rates that show the fixed forms of the file: whole amounts keep ".0", the
    // integer zero is "0", negative values and negative zero keep their "-",
    // and an infinite amount gives words that a spreadsheet keeps as text.
    void exported_lines_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("taux");
        // These two columns need explicit QByteArray values in the rows: Qt Test stores a plain
        // string literal as a QString, which suits the amount and the rate but would not match the
        // type declared here.
        QTest::addColumn<QByteArray>("premiere");
        QTest::addColumn<QByteArray>("derniere");
        // The final balance here is the integer zero and is written "0", where other rates end on
        // a double and give "0.0". Amounts are rounded one by one, so 1407.9 + 3.75 makes 1411.65,
        // a cent less than the payment of 1411.66.
        QTest::newRow("3.2 %") << "250000"
                               << "3.2" << QByteArray("1;1411.66;744.99;666.67;249255.01")
                               << QByteArray("240;1411.66;1407.9;3.75;0");
        // Without interest the payment is the amount divided by the months, 250000 / 240 =
        // 1041.67, and all of it repays capital.
        QTest::newRow("rate 0") << "250000"
                                << "0" << QByteArray("1;1041.67;1041.67;0.0;248958.33")
                                << QByteArray("240;1041.67;1041.67;0.0;0.0");
        // The sign of the zero rate survives the multiplication by the balance, so the interest is
        // -0.0 while every other figure equals that of the row above.
        QTest::newRow("rate -0") << "250000"
                                 << "-0" << QByteArray("1;1041.67;1041.67;-0.0;248958.33")
                                 << QByteArray("240;1041.67;1041.67;-0.0;0.0");
        // Interest is 250000 × −1 % / 12 = −208.33. Subtracting it raises the capital part above
        // the payment: 940.54 + 208.33 = 1148.87.
        QTest::newRow("rate -1") << "250000"
                                 << "-1" << QByteArray("1;940.54;1148.87;-208.33;248851.13")
                                 << QByteArray("240;940.54;941.32;-0.78;0.0");
        QTest::newRow("payment 1000") << "240000"
                                      << "0" << QByteArray("1;1000.0;1000.0;0.0;239000.0")
                                      << QByteArray("240;1000.0;1000.0;0.0;0.0");
        // 1e400 is beyond the range of a double and is read as infinity. The first interest is
        // infinite too, so the capital is inf − inf, which is nan, and so is the balance. From
        // then on the interest is computed from nan, which is why the last line has nan where the
        // first has inf.
        QTest::newRow("infinite amount")
            << "1e400"
            << "3.5" << QByteArray("1;inf;nan;inf;nan") << QByteArray("240;inf;nan;nan;nan");
    }

    void exported_lines()
    {
        QFETCH(QString, montant);
        QFETCH(QString, taux);
        QFETCH(QByteArray, premiere);
        QFETCH(QByteArray, derniere);
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("export.csv"));
        MainWindow window;
        simuler(window, montant, taux, 20);
        ModalAnswerer reponses(chemin);
        QVERIFY(exporter(window));
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Succès"));

        // Trimming the whole content first removes the final line ending, which would otherwise
        // give an empty 242nd element. Index 0 is then the header and index n is month n. On
        // Windows a CR stays at the end of the inner lines, hence the trimming of each compared
        // line.
        const QList<QByteArray> lignes = read_file(chemin).trimmed().split('\n');
        QCOMPARE(lignes.size(), 241);
        QCOMPARE(lignes[1].trimmed(), premiere);
        QCOMPARE(lignes[240].trimmed(), derniere);
    }

    // The save dialog asks before replacing; the new file then holds exactly the
    // export, however long the old one was, and repeating the export changes nothing.
    void export_replaces_an_existing_file()
    {
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("amortissement.csv"));
        // An export of 240 months takes well under 50000 bytes, so a write that did not cut the
        // old file short would leave a tail of "x" behind.
        ecrire(chemin, QByteArray(50000, 'x'));
        MainWindow window;
        simuler(window, "250000", "3.5", 20);
        const QByteArray export_attendu = attendu(*Acces::current_result(window));

        // The first pass replaces foreign content, the second replaces the export itself. A new
        // answerer for each pass makes its counts start from zero.
        for (int fois = 1; fois <= 2; ++fois) {
            ModalAnswerer reponses(chemin);
            QVERIFY(exporter(window));
            QCOMPARE(reponses.questions(), 1);
            QCOMPARE(reponses.messages().size(), 1);
            // A question comes before the success box in this case, so the box is taken from
            // messages(), not from the first position of all boxes.
            QCOMPARE(reponses.messages()[0].titre, QStringLiteral("Succès"));
            QCOMPARE(read_file(chemin), export_attendu);
            // No temporary or backup file may remain beside the export.
            QCOMPARE(entrees(dossier.path()), QStringList({"amortissement.csv"}));
        }
    }

    void edited_cell_does_not_reach_the_file()
    {
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("export.csv"));
        MainWindow window;
        simuler(window, "250000", "3.5", 20);
        QTableWidget *table = Acces::amort_table(window);
        // The cells are editable, so a user really can type over a figure. The export must then
        // come from the stored result and not from the texts on screen.
        QVERIFY(table->item(0, 1)->flags().testFlag(Qt::ItemIsEditable));
        table->item(0, 1)->setText(QStringLiteral("9 999.99 €"));
        // Row 239, column 4 is the last month's remaining capital, so the edits touch both the
        // first and the last line that are compared below.
        table->item(239, 4)->setText(QStringLiteral("123"));

        ModalAnswerer reponses(chemin);
        QVERIFY(exporter(window));
        const QList<QByteArray> lignes = read_file(chemin).trimmed().split('\n');
        QCOMPARE(lignes[1].trimmed(), QByteArray("1;1449.9;720.73;729.17;249279.27"));
        QCOMPARE(lignes[240].trimmed(), QByteArray("240;1449.9;1445.68;4.22;0.0"));
        // The export does not refresh the table either: the typed text stays on screen although
        // the file holds the calculated value.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("9 999.99 €"));
    }

    // Paths the file cannot be created at: the warning carries the system's
    // description and the disk is left as it was.
    void unreachable_path_data()
    {
        QTest::addColumn<QString>("relatif");
        QTest::addColumn<QString>("description");
#ifdef Q_OS_WIN
        // On Windows both causes give the same description, so the two rows differ in their path
        // alone.
        QTest::newRow("missing folder") << "absent/export.csv"
                                        << "Aucun fichier ou dossier de ce type";
        QTest::newRow("parent is a file") << "fichier/export.csv"
                                          << "Aucun fichier ou dossier de ce type";
#else
        // Here the system tells the two causes apart: a folder that does not exist, and a path
        // component that exists but is a regular file.
        QTest::newRow("missing folder") << "absent/export.csv"
                                        << "No such file or directory";
        QTest::newRow("parent is a file") << "fichier/export.csv"
                                          << "Not a directory";
#endif
    }

    void unreachable_path()
    {
        QFETCH(QString, relatif);
        QFETCH(QString, description);
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        // The file is created for both rows, although one of them alone uses it as a parent, so
        // the final checks on the disk are the same for both.
        ecrire(dossier.filePath(QStringLiteral("fichier")), "contenu\n");
        MainWindow window;
        simuler(window, "250000", "3.5", 20);
        ModalAnswerer reponses(dossier.filePath(relatif));
        QVERIFY(exporter(window));

        QCOMPARE(reponses.dialogues.size(), 1);
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(reponses.boites[0].icone, QMessageBox::Warning);
        QCOMPARE(reponses.boites[0].titre, QStringLiteral("Erreur"));
        // The message names the path as the dialog returned it (Qt's own dialog
        // may resolve a path in a missing folder against its current folder).
        const QString texte = reponses.boites[0].texte;
        QVERIFY2(texte.startsWith(QStringLiteral("Erreur d'export: ") + QDir::rootPath()),
                 qPrintable(texte));
        QVERIFY2(texte.endsWith(QStringLiteral("/%1: %2").arg(relatif, description)),
                 qPrintable(texte));
        // The missing folder has not been created, and the file used as a parent keeps its name
        // and its content.
        QCOMPARE(entrees(dossier.path()), QStringList({"fichier"}));
        QCOMPARE(read_file(dossier.filePath(QStringLiteral("fichier"))), QByteArray("contenu\n"));
    }

    // Each simulation replaces every row: a shorter one drops the rows beyond it,
    // a longer one adds rows, and no row keeps an old text.
    void table_follows_each_simulation()
    {
        MainWindow window;
        QTableWidget *table = Acces::amort_table(window);
        // The order matters: from 240 rows down to 120, then up to 360, past the highest count so
        // far. Shrinking would reveal leftover rows, growing would reveal missing cells.
        for (int annees : {20, 10, 30}) {
            simuler(window, "250000", "3.5", annees);
            // Fetched again on each pass, because running a simulation replaces the stored result
            // and a reference kept from an earlier pass could no longer be relied on.
            const std::vector<AmortizationRow> &tableau
                = Acces::current_result(window)->tableau_amortissement;
            QCOMPARE(table->rowCount(), annees * 12);
            for (int r = 0; r < table->rowCount(); ++r) {
                const AmortizationRow &ligne = tableau[static_cast<std::size_t>(r)];
                QCOMPARE(table->item(r, 0)->text(), QString::number(r + 1));
                QCOMPARE(table->item(r, 1)->text(), to_qstring(texte_centimes(ligne.mensualite)));
                QCOMPARE(table->item(r, 2)->text(), to_qstring(texte_centimes(ligne.capital)));
                QCOMPARE(table->item(r, 3)->text(), to_qstring(texte_centimes(ligne.interets)));
                // The balance is a small structure with an amount and an integer-zero flag. The
                // table uses the amount, and the flag makes a difference in the exported file.
                QCOMPARE(table->item(r, 4)->text(),
                         to_qstring(texte_centimes(ligne.capital_restant.montant)));
            }
        }
        // The loop builds its expected texts with the program's own formatting function. These
        // literals, read after the last pass of 30 years, check that formatting independently.
        QCOMPARE(table->item(359, 0)->text(), QStringLiteral("360"));
        QCOMPARE(table->item(359, 1)->text(), QStringLiteral("1 122.61 €"));
        QCOMPARE(table->item(359, 4)->text(), QStringLiteral("0.00 €"));
    }

    // The integer zero and a double rounded to zero look alike in the table.
    void zero_balances_look_alike_in_the_table()
    {
        MainWindow window;
        simuler(window, "250000", "3.2", 20);
        // This rate is chosen because its schedule ends on the integer zero, the case that the
        // export writes as "0". The text expected below is the same as for the 3.5 % schedule,
        // whose last balance is exported as "0.0".
        QVERIFY(Acces::current_result(window)
                    ->tableau_amortissement.back()
                    .capital_restant.est_zero_entier);
        QCOMPARE(Acces::amort_table(window)->item(239, 4)->text(), QStringLiteral("0.00 €"));
        QCOMPARE(Acces::amort_table(window)->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(Acces::amort_table(window)->item(0, 1)->text(), QStringLiteral("1 411.66 €"));
    }
};

QTEST_MAIN(AmortissementTabTest)
#include "amortissement_tab_test.moc"
