// The scenario comparison tab: an editable table of three loans whose monthly
// payments one button fills in.
#include "main_window.h"

#include "accessible.h"
#include "announcer.h"
#include "colors.h"
#include "credit.h"
#include "lecture_scenario.h"
#include "qt_string.h"
#include "textes.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

namespace {

// The cell's text in UTF-8, or no value for a cell without an item.
std::optional<std::string> texte_cellule(const QTableWidget &table, int ligne, int colonne)
{
    const QTableWidgetItem *item = table.item(ligne, colonne);
    if (!item)
        return std::nullopt;
    return item->text().toStdString();
}

// The payment of one row; no value when a cell has no item, a reading refuses its
// text or the calculation fails. An amount or a rate read as infinite is no failure:
// its payment is infinite or not a number, and the row shows that value's words.
std::optional<double> mensualite_scenario(const QTableWidget &table, int ligne)
{
    const auto montant_texte = texte_cellule(table, ligne, colonne_comparaison::montant);
    const auto taux_texte = texte_cellule(table, ligne, colonne_comparaison::taux);
    const auto duree_texte = texte_cellule(table, ligne, colonne_comparaison::duree);
    if (!montant_texte || !taux_texte || !duree_texte)
        return std::nullopt;

    const std::optional<double> montant_lu = lire_montant_scenario(*montant_texte);
    const std::optional<double> taux_lu = lire_taux_scenario(*taux_texte);
    const std::optional<int> duree_mois = lire_duree_mois(*duree_texte);
    if (!montant_lu || !taux_lu || !duree_mois)
        return std::nullopt;
    return calculer_mensualite(*montant_lu, *taux_lu, *duree_mois);
}

}  // namespace

QWidget *MainWindow::create_comparaison_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *info = new QLabel(QStringLiteral(
        "📊 Comparez différents scénarios de crédit pour trouver la meilleure option."));
    info->setStyleSheet(
        QStringLiteral("color: %1; padding: 10px;").arg(to_qstring(COLORS["text_secondary"])));
    make_accessible(
        info,
        QStringLiteral(
            "Comparez différents scénarios de crédit pour trouver la meilleure option."));
    layout->addWidget(info);

    comparison_table = new QTableWidget(3, colonne_comparaison::nombre);
    comparison_table->setHorizontalHeaderLabels(
        {QStringLiteral("Scénario"), QStringLiteral("Montant"), QStringLiteral("Taux"),
         QStringLiteral("Durée"), QStringLiteral("Mensualité")});
    comparison_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Tab leaves the table instead of wrapping around its cells for ever; the
    // arrow keys move between cells.
    comparison_table->setTabKeyNavigation(false);
    make_accessible(comparison_table, QStringLiteral("Scénarios à comparer"),
                    QStringLiteral("Modifiez le montant, le taux et la durée de chaque scénario"));
    const QString scenarios[3][colonne_comparaison::nombre] = {
        {QStringLiteral("Scénario A"), QStringLiteral("250 000 €"), QStringLiteral("3.5%"),
         QStringLiteral("20 ans"), QStringLiteral("—")},
        {QStringLiteral("Scénario B"), QStringLiteral("250 000 €"), QStringLiteral("3.2%"),
         QStringLiteral("20 ans"), QStringLiteral("—")},
        {QStringLiteral("Scénario C"), QStringLiteral("250 000 €"), QStringLiteral("3.5%"),
         QStringLiteral("25 ans"), QStringLiteral("—")},
    };
    for (int ligne = 0; ligne < 3; ++ligne) {
        for (int colonne = 0; colonne < colonne_comparaison::nombre; ++colonne)
            comparison_table->setItem(ligne, colonne,
                                      new QTableWidgetItem(scenarios[ligne][colonne]));
    }
    layout->addWidget(comparison_table);

    auto *calculer = new QPushButton(QStringLiteral("🔢 Calculer les scénarios"));
    make_accessible(calculer, QStringLiteral("Calculer les scénarios"),
                    QStringLiteral("Calcule la mensualité de chaque scénario"));
    connect(calculer, &QPushButton::clicked, this, &MainWindow::calculer_comparaison);
    layout->addWidget(calculer);

    return page;
}

void MainWindow::calculer_comparaison()
{
    // A row that fails keeps all its cells, an earlier payment included.
    QStringList calcules;
    for (int ligne = 0; ligne < comparison_table->rowCount(); ++ligne) {
        const auto paiement = mensualite_scenario(*comparison_table, ligne);
        if (!paiement)
            continue;
        const QString texte = to_qstring(texte_euros(*paiement));
        comparison_table->setItem(ligne, colonne_comparaison::mensualite,
                                  new QTableWidgetItem(texte));
        const auto nom = texte_cellule(*comparison_table, ligne, colonne_comparaison::scenario);
        calcules << QStringLiteral("%1 %2").arg(nom && !nom->empty()
                                                    ? QString::fromStdString(*nom)
                                                    : QStringLiteral("ligne %1").arg(ligne + 1),
                                                texte);
    }
    announce(this,
             calcules.isEmpty()
                 ? QStringLiteral("Aucune mensualité n'a pu être calculée")
                 : QStringLiteral("Mensualités : ") + calcules.join(QStringLiteral(", ")));
    statusBar()->showMessage(QStringLiteral("✅ Comparaison calculée"));
}
