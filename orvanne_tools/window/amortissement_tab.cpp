// The fourth tab: the month-by-month schedule of the last simulation and its exports.
#include "main_window.h"

#include "accessible.h"
#include "colors.h"
#include "export_csv.h"
#include "orvanne_config.h"
#include "qtexte.h"
#include "textes.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

QWidget *MainWindow::create_amortissement_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *info = new QLabel(
        QStringLiteral("📋 Tableau d'amortissement détaillé (lancez d'abord une simulation)"));
    info->setStyleSheet(
        QStringLiteral("color: %1; padding: 10px;").arg(qtexte(COLORS["text_secondary"])));
    layout->addWidget(info);

    amort_table = new QTableWidget;
    amort_table->setColumnCount(5);
    amort_table->setHorizontalHeaderLabels({QStringLiteral("Mois"), QStringLiteral("Mensualité"),
                                            QStringLiteral("Capital"), QStringLiteral("Intérêts"),
                                            QStringLiteral("Capital Restant")});
    amort_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Tab leaves the table instead of walking its cells, 1 800 of them for 30
    // years; the arrow keys move between cells.
    amort_table->setTabKeyNavigation(false);
    rendre_accessible(amort_table, QStringLiteral("Tableau d'amortissement"),
                      QStringLiteral("Une ligne par mois : mensualité, capital, intérêts et "
                                     "capital restant"));
    layout->addWidget(amort_table);

    auto *boutons = new QHBoxLayout;
    auto *pdf = new QPushButton(QStringLiteral("📄 Exporter en PDF"));
    pdf->setObjectName(QStringLiteral("secondaryButton"));
    rendre_accessible(pdf, QStringLiteral("Exporter en PDF"));
    connect(pdf, &QPushButton::clicked, this, &MainWindow::export_pdf);
    boutons->addWidget(pdf);
    auto *excel = new QPushButton(QStringLiteral("📊 Exporter en Excel"));
    excel->setObjectName(QStringLiteral("secondaryButton"));
    rendre_accessible(excel, QStringLiteral("Exporter en Excel"),
                      QStringLiteral("Enregistre le tableau dans un fichier CSV"));
    connect(excel, &QPushButton::clicked, this, &MainWindow::export_excel);
    boutons->addWidget(excel);
    layout->addLayout(boutons);

    return page;
}

void MainWindow::update_amortissement_table()
{
    if (!current_result)
        return;
    const std::vector<AmortizationRow> &tableau = current_result->tableau_amortissement;

    amort_table->setRowCount(static_cast<int>(tableau.size()));
    for (int r = 0; r < amort_table->rowCount(); ++r) {
        const AmortizationRow &ligne = tableau[static_cast<std::size_t>(r)];
        amort_table->setItem(r, 0, new QTableWidgetItem(QString::number(ligne.mois)));
        amort_table->setItem(r, 1, new QTableWidgetItem(qtexte(texte_centimes(ligne.mensualite))));
        amort_table->setItem(r, 2, new QTableWidgetItem(qtexte(texte_centimes(ligne.capital))));
        amort_table->setItem(r, 3, new QTableWidgetItem(qtexte(texte_centimes(ligne.interets))));
        amort_table->setItem(
            r, 4, new QTableWidgetItem(qtexte(texte_centimes(ligne.capital_restant.montant))));
    }
}

void MainWindow::export_pdf()
{
    QMessageBox::information(this, QStringLiteral("Export PDF"),
                             QStringLiteral("Pour un export PDF complet avec graphiques,\n"
                                            "visitez %1/simulateur")
                                 .arg(qtexte(WEBSITE_URL)));
}

void MainWindow::export_excel()
{
    if (!current_result) {
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Lancez d'abord une simulation."));
        return;
    }

    const QString chemin = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter"),
                                                        QStringLiteral("amortissement.csv"),
                                                        QStringLiteral("CSV (*.csv)"));
    if (chemin.isEmpty())
        return;

    QString erreur;
    if (!ecrire_export(chemin, &erreur)) {
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Erreur d'export: ") + erreur);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Succès"),
                             QStringLiteral("Fichier exporté: ") + chemin);
}

// The file is written beside its target and renamed over it only once every byte
// is on disk, so a failure at any step leaves an existing file as it was and no
// partial file behind. The one exception is a folder that allows no new file
// while the existing file is writable: the file is then written in place
// (direct-write fallback), which keeps the export possible there at the price of
// that guarantee.
bool MainWindow::ecrire_export(const QString &chemin, QString *erreur) const
{
    const std::string texte = texte_csv(current_result->tableau_amortissement);

    QSaveFile fichier(chemin);
    fichier.setDirectWriteFallback(true);
    // Unbuffered: with a buffer, Qt 6.4 reports a failed final flush (a full disk)
    // neither from write() nor from commit(), and commit() would then rename the
    // cut-off file over the old one. Unbuffered, every write reaches the system at
    // once and a failure comes back from write() with the system's description.
    // Text turns each "\n" into the platform's line ending.
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        // A failed opening names the path, as the system's own messages do.
        const QString description = fichier.errorString();
        *erreur = description.contains(chemin) ? description
                                               : QStringLiteral("%1: %2").arg(chemin, description);
        return false;
    }

    // A short write is no error by itself; the next call reports why it stopped.
    const char *debut = texte.data();
    qint64 reste = static_cast<qint64>(texte.size());
    while (reste > 0) {
        const qint64 ecrit = fichier.write(debut, reste);
        if (ecrit <= 0) {
            *erreur = fichier.errorString();
            fichier.cancelWriting();
            static_cast<void>(fichier.commit());  // discards the temporary file
            return false;
        }
        debut += ecrit;
        reste -= ecrit;
    }

    if (!fichier.commit()) {
        *erreur = fichier.errorString();
        return false;
    }
    return true;
}
