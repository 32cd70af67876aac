// The borrowing capacity tab: the largest loan whose payment is 35 % of what is
// left of the income after the charges.
#include "main_window.h"

#include "accessible.h"
#include "announcer.h"
#include "colors.h"
#include "credit.h"
#include "input_field.h"
#include "lecture_scenario.h"
#include "orvanne_config.h"
#include "qt_string.h"
#include "result_card.h"
#include "return_key.h"
#include "textes.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The ceiling of the debt ratio as a share of the income left after the charges:
// 35 / 100 rounds to the very double of 0.35, the share calculer_capacite_emprunt
// works out from its default.
constexpr double PART_MAX_DES_REVENUS = TAUX_ENDETTEMENT_MAX / 100;
// Changing the ceiling stops the build here. Otherwise the maximum payment, computed from this
// constant, would no longer match the loan, computed from the default share of
// calculer_capacite_emprunt. The result card also spells out 35% in its text.
static_assert(PART_MAX_DES_REVENUS == 0.35);

}  // namespace

// Lays out the inputs on the left and the results on the right, with equal stretch so that both
// halves share the width. The three fields, the combo box and the two cards are members because
// calculer_capacite reads or updates them; the rest belongs to the page alone.
QWidget *MainWindow::create_capacite_tab()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setSpacing(20);

    auto *saisie = new QGroupBox(QStringLiteral("📝 Vos revenus et charges"));
    make_accessible(saisie, QStringLiteral("Vos revenus et charges"));
    auto *saisie_layout = new QVBoxLayout(saisie);
    saisie_layout->setSpacing(15);

    cap_revenus_input
        = new InputField(QStringLiteral("Revenus mensuels nets"), QStringLiteral("€"), 4000);
    saisie_layout->addWidget(cap_revenus_input);
    cap_charges_input = new InputField(QStringLiteral("Charges mensuelles (crédits en cours)"),
                                       QStringLiteral("€"), 0);
    saisie_layout->addWidget(cap_charges_input);
    cap_taux_input
        = new InputField(QStringLiteral("Taux d'intérêt estimé"), QStringLiteral("%"), 3.5);
    saisie_layout->addWidget(cap_taux_input);

    auto *duree_layout = new QHBoxLayout;
    auto *duree_titre = new QLabel(QStringLiteral("Durée souhaitée:"));
    duree_titre->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(to_qstring(COLORS["text_secondary"])));
    duree_layout->addWidget(duree_titre);
    cap_duree_combo = new QComboBox;
    // calculer_capacite passes the chosen text itself to lire_duree_mois, so each item must stay
    // in a form that function can read. An unreadable one would end in the message that blames the
    // interest rate.
    cap_duree_combo->addItems({QStringLiteral("10 ans"), QStringLiteral("15 ans"),
                               QStringLiteral("20 ans"), QStringLiteral("25 ans"),
                               QStringLiteral("30 ans")});
    // Index 2 is "20 ans", the third item; inserting a duration before it would change the
    // default.
    cap_duree_combo->setCurrentIndex(2);
    make_accessible(cap_duree_combo, QStringLiteral("Durée souhaitée"));
    announce_choices(cap_duree_combo);
    duree_titre->setBuddy(cap_duree_combo);  // the caption labels the combo box
    duree_layout->addWidget(cap_duree_combo);
    saisie_layout->addLayout(duree_layout);

    saisie_layout->addStretch();
    auto *calculer = new QPushButton(QStringLiteral("🔢 CALCULER MA CAPACITÉ"));
    calculer->setMinimumHeight(50);
    make_accessible(calculer, QStringLiteral("Calculer ma capacité d'emprunt"),
                    QStringLiteral("Calcule le montant empruntable et la mensualité maximale"));
    connect(calculer, &QPushButton::clicked, this, &MainWindow::calculer_capacite);
    click_on_return(page, calculer);
    saisie_layout->addWidget(calculer);
    layout->addWidget(saisie, 1);

    auto *resultats = new QGroupBox(QStringLiteral("💰 Votre capacité d'emprunt"));
    make_accessible(resultats, QStringLiteral("Votre capacité d'emprunt"));
    auto *resultats_layout = new QVBoxLayout(resultats);

    // Both cards start at 0 € and change only after a successful calculation. A refused input
    // leaves the earlier figures in place.
    capacite_card = new ResultCard(
        QStringLiteral("Capacité d'emprunt maximale"), QStringLiteral("0 €"),
        QStringLiteral("Avec un taux d'endettement de 35%"), to_qstring(COLORS["success"]));
    resultats_layout->addWidget(capacite_card);
    mensualite_max_card
        = new ResultCard(QStringLiteral("Mensualité maximale"), QStringLiteral("0 €"), QString(),
                         to_qstring(COLORS["primary"]));
    resultats_layout->addWidget(mensualite_max_card);

    // Colours of their own, outside the palette. The bare "QFrame" selector reaches
    // the two labels too, which are frames.
    auto *conseil = new QFrame;
    conseil->setStyleSheet(QStringLiteral("QFrame {"
                                          " background-color: #EFF6FF;"
                                          " border: 1px solid #BFDBFE;"
                                          " border-radius: 8px;"
                                          " padding: 15px; }"));
    make_accessible(conseil, QStringLiteral("Conseil"));
    auto *conseil_layout = new QVBoxLayout(conseil);
    auto *conseil_titre = new QLabel(QStringLiteral("💡 Conseil"));
    make_accessible(conseil_titre, QStringLiteral("Conseil"));
    // The labels' own styles set just the text colour and weight; background, border and padding
    // still reach them from the frame's rule.
    conseil_titre->setStyleSheet(QStringLiteral("font-weight: bold; color: #1E40AF;"));
    conseil_layout->addWidget(conseil_titre);
    auto *conseil_texte = new QLabel(QStringLiteral(
        "N'oubliez pas d'inclure l'apport personnel (recommandé: 10% minimum) et les "
        "frais de notaire (~8% dans l'ancien, ~3% dans le neuf)."));
    // Without wrapping, the sentence would stay on one line and force the window to be at least
    // that wide.
    conseil_texte->setWordWrap(true);
    conseil_texte->setStyleSheet(QStringLiteral("color: #1E40AF;"));
    conseil_layout->addWidget(conseil_texte);
    resultats_layout->addWidget(conseil);

    resultats_layout->addStretch();
    auto *site = new QPushButton(
        QStringLiteral("🌐 Simulation plus détaillée sur %1").arg(to_qstring(WEBSITE_LABEL)));
    site->setObjectName(QStringLiteral("secondaryButton"));
    make_accessible(
        site, QStringLiteral("Simulation plus détaillée sur %1").arg(to_qstring(WEBSITE_LABEL)),
        QStringLiteral("Ouvre le simulateur détaillé du site dans le navigateur"));
    // The lambda captures nothing; the window is passed as context, so the connection ends with
    // it.
    connect(site, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(to_qstring(WEBSITE_URL) + QStringLiteral("/simulateur")));
    });
    resultats_layout->addWidget(site);
    layout->addWidget(resultats, 1);

    return page;
}

// Reads the inputs, refuses unusable ones with a warning, then shows the loan and its payment in
// the cards, the announcement and the status bar. Nothing is displayed until both checks have
// passed, so the two cards always come from the same inputs.
void MainWindow::calculer_capacite()
{
    const double revenus = cap_revenus_input->value();
    const double charges = cap_charges_input->value();
    const double taux = cap_taux_input->value();
    // The combo box is not editable: its five items always read.
    const std::optional<int> duree_mois
        = lire_duree_mois(cap_duree_combo->currentText().toStdString());

    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative incomes; a plain "revenus <= 0" would let it through.
    if (!(revenus > 0)) {
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Veuillez saisir des revenus valides."));
        return;
    }

    // The duration is dereferenced only when it was read. A missing duration and a failed
    // calculation both give an empty value, handled by the single test below.
    const std::optional<double> capacite = duree_mois
        ? calculer_capacite_emprunt(revenus, charges, taux, *duree_mois)
        : std::nullopt;
    if (!capacite) {
        // Only the rate can bring this about: one too close to 0, near -1200 or far too large.
        QMessageBox::warning(
            this, QStringLiteral("Erreur"),
            QStringLiteral(
                "La capacité d'emprunt ne peut pas être calculée avec ce taux d'intérêt."));
        return;
    }
    // The same share of the same remaining income as the loan above. With an income of 4000 and
    // charges of 500, 3500 is left and the payment is 1225; with the default values it is 1400.
    const double mensualite_max = (revenus - charges) * PART_MAX_DES_REVENUS;

    capacite_card->set_value(to_qstring(texte_euros(*capacite)));
    mensualite_max_card->set_value(to_qstring(texte_euros(mensualite_max)));
    // Both values go into one arg call, which fills %1 and %2 in a single pass, so text inserted
    // for the first is never searched for markers.
    announce(this,
             QStringLiteral("Capacité d'emprunt maximale %1, mensualité maximale %2")
                 .arg(to_qstring(texte_euros(*capacite)), to_qstring(texte_euros(mensualite_max))));
    // No timeout is given, so the message stays until another replaces it or the bar is cleared.
    statusBar()->showMessage(QStringLiteral("✅ Capacité calculée: ")
                             + to_qstring(texte_euros_virgules(*capacite)));
}
