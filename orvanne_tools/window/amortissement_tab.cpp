// The fourth tab: the month-by-month schedule of the last simulation and its exports.
#include "main_window.h"

#include "accessible.h"
#include "colors.h"
#include "export_csv.h"
#include "file_writer.h"
#include "orvanne_config.h"
#include "qt_string.h"
#include "textes.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QFile>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the page once and hands it back without a parent, so the caller takes ownership; the
// layouts give every other widget a parent under it. Only the table is kept in a member, because
// update_amortissement_table fills it later. Until then it shows its headers and no rows.
QWidget *MainWindow::create_amortissement_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *info = new QLabel(
        QStringLiteral("📋 Tableau d'amortissement détaillé (lancez d'abord une simulation)"));
    info->setStyleSheet(
        QStringLiteral("color: %1; padding: 10px;").arg(to_qstring(COLORS["text_secondary"])));
    make_accessible(
        info, QStringLiteral("Tableau d'amortissement détaillé (lancez d'abord une simulation)"));
    layout->addWidget(info);

    amort_table = new QTableWidget;
    // The columns must exist before the labels are set, since Qt drops a label that has no column.
    // The labels follow the order of the colonne_amortissement constants, which the refill uses to
    // place its cells; changing one order means changing the other.
    amort_table->setColumnCount(colonne_amortissement::nombre);
    amort_table->setHorizontalHeaderLabels({QStringLiteral("Mois"), QStringLiteral("Mensualité"),
                                            QStringLiteral("Capital"), QStringLiteral("Intérêts"),
                                            QStringLiteral("Capital Restant")});
    amort_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Tab leaves the table instead of walking its cells, 1 800 of them for 30
    // years; the arrow keys move between cells.
    amort_table->setTabKeyNavigation(false);
    make_accessible(amort_table, QStringLiteral("Tableau d'amortissement"),
                    QStringLiteral("Une ligne par mois : mensualité, capital, intérêts et "
                                   "capital restant"));
    layout->addWidget(amort_table);

    auto *boutons = new QHBoxLayout;
    auto *pdf = new QPushButton(QStringLiteral("📄 Exporter en PDF"));
    pdf->setObjectName(QStringLiteral("secondaryButton"));
    make_accessible(pdf, QStringLiteral("Exporter en PDF"));
    connect(pdf, &QPushButton::clicked, this, &MainWindow::export_pdf);
    boutons->addWidget(pdf);
    auto *excel = new QPushButton(QStringLiteral("📊 Exporter en Excel"));
    excel->setObjectName(QStringLiteral("secondaryButton"));
    make_accessible(excel, QStringLiteral("Exporter en Excel"),
                    QStringLiteral("Enregistre le tableau dans un fichier CSV"));
    connect(excel, &QPushButton::clicked, this, &MainWindow::export_excel);
    boutons->addWidget(excel);
    layout->addLayout(boutons);

    return page;
}

// Refills the table from current_result. Without a result it returns at once and leaves the table
// as it stands.
void MainWindow::update_amortissement_table()
{
    if (!current_result)
        return;
    const std::vector<AmortizationRow> &tableau = current_result->tableau_amortissement;

    // The rows must exist before setItem is called, as an item set outside the table is not taken.
    // Going from a 30-year to a 20-year loan cuts 360 rows to 240, and Qt deletes the items of the
    // 120 removed rows.
    amort_table->setRowCount(static_cast<int>(tableau.size()));
    for (int r = 0; r < amort_table->rowCount(); ++r) {
        const AmortizationRow &ligne = tableau[static_cast<std::size_t>(r)];
        // The table takes ownership of each new item and deletes the one it replaces, so repeated
        // simulations leave no items behind.
        amort_table->setItem(r, colonne_amortissement::mois,
                             new QTableWidgetItem(QString::number(ligne.mois)));
        amort_table->setItem(r, colonne_amortissement::mensualite,
                             new QTableWidgetItem(to_qstring(texte_centimes(ligne.mensualite))));
        amort_table->setItem(r, colonne_amortissement::capital,
                             new QTableWidgetItem(to_qstring(texte_centimes(ligne.capital))));
        amort_table->setItem(r, colonne_amortissement::interets,
                             new QTableWidgetItem(to_qstring(texte_centimes(ligne.interets))));
        amort_table->setItem(
            r, colonne_amortissement::capital_restant,
            new QTableWidgetItem(to_qstring(texte_centimes(ligne.capital_restant.montant))));
    }
}

// Writes no file and reads no result: it shows the address of the online simulator, so it also
// works before a first simulation.
void MainWindow::export_pdf()
{
    QMessageBox::information(this, QStringLiteral("Export PDF"),
                             QStringLiteral("Pour un export PDF complet avec graphiques,\n"
                                            "visitez %1/simulateur")
                                 .arg(to_qstring(WEBSITE_URL)));
}

namespace {

// The path as the file writer takes it, and the writer's message back: in the
// encoding of file names of Linux (the locale's, QFile::encodeName), in UTF-8
// on Windows, whose writer works on UTF-16 paths.
std::string chemin_systeme(const QString &chemin)
{
#ifdef _WIN32
    return chemin.toStdString();
#else
    return QFile::encodeName(chemin).toStdString();
#endif
}

// The reverse of chemin_systeme. The whole message is decoded as one piece because it holds the
// path in the same bytes that were given to the writer.
QString texte_systeme(const std::string &texte)
{
#ifdef _WIN32
    return QString::fromStdString(texte);
#else
    return QFile::decodeName(QByteArray::fromStdString(texte));
#endif
}

}  // namespace

// Exports the rows of current_result as CSV text, not the cells on screen. The result is checked
// before the dialog opens, so nobody picks a file when there is nothing to write.
void MainWindow::export_excel()
{
    if (!current_result) {
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Lancez d'abord une simulation."));
        return;
    }

    // The file name is only a suggestion. A cancelled dialog gives an empty string, and the export
    // then ends without a message or a file.
    const QString chemin = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter"),
                                                        QStringLiteral("amortissement.csv"),
                                                        QStringLiteral("CSV (*.csv)"));
    if (chemin.isEmpty())
        return;

    // The writer keeps whatever stands at the path (a link, a second name, a
    // device, another user's file) and reports any failure with the path.
    const std::string texte = texte_csv(current_result->tableau_amortissement);
    // write_file returns a value only when it fails, so entering this block means the export did
    // not succeed; the return keeps the success message from following the error.
    if (const std::optional<WriteFailure> echec = write_file(chemin_systeme(chemin), texte)) {
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Erreur d'export: ") + texte_systeme(echec->description));
        return;
    }
    QMessageBox::information(this, QStringLiteral("Succès"),
                             QStringLiteral("Fichier exporté: ") + chemin);
}
