// The first tab: the loan's parameters on the left, its four results on the right.
#include "main_window.h"

#include "accessible.h"
#include "announcer.h"
#include "colors.h"
#include "input_field.h"
#include "qt_string.h"
#include "result_card.h"
#include "return_key.h"
#include "stylesheet.h"
#include "textes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// A ratio as French speech reads it: "36,2 %".
QString ratio_parle(double ratio)
{
    // The card shows the point that texte_ratio writes ("36.2 %"); the comma is put in here for
    // the spoken summary alone.
    return to_qstring(texte_ratio(ratio)).replace(u'.', u',');
}

}  // namespace

// Builds the page and returns it without a parent, so the caller must place it in a widget that
// will own it. It also sets the members that calculer_simulation and update_duree_label read
// (inputs, slider, cards), so it has to run before either of them.
QWidget *MainWindow::create_simulation_tab()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setSpacing(20);

    // The title on screen carries a pictograph; the accessible name set next leaves it out, so
    // that a screen reader does not read it.
    auto *parametres = new QGroupBox(QStringLiteral("📝 Paramètres du crédit"));
    make_accessible(parametres, QStringLiteral("Paramètres du crédit"));
    auto *parametres_layout = new QVBoxLayout(parametres);
    parametres_layout->setSpacing(15);

    // The starting values make a complete loan: with the 20 years set below, a first click gives 1
    // 450 € a month and a ratio of 36.2 %.
    montant_input = new InputField(QStringLiteral("Montant emprunté"), QStringLiteral("€"), 250000);
    parametres_layout->addWidget(montant_input);
    taux_input = new InputField(QStringLiteral("Taux d'intérêt annuel"), QStringLiteral("%"), 3.5);
    parametres_layout->addWidget(taux_input);

    auto *duree_layout = new QVBoxLayout;
    auto *duree_titre = new QLabel(QStringLiteral("Durée du prêt"));
    duree_titre->setStyleSheet(style_legende_champ());
    duree_layout->addWidget(duree_titre);
    auto *slider_layout = new QHBoxLayout;
    duree_slider = new QSlider(Qt::Horizontal);
    // Whole years. calculer_simulation turns them into months, and the accessible description
    // below repeats these bounds in words, so change them together.
    duree_slider->setMinimum(5);
    duree_slider->setMaximum(30);
    // Set before the connection below: update_duree_label writes to duree_label, which does not
    // exist yet at this point. The label's first text, "20 ans", is therefore written by hand and
    // must match this value.
    duree_slider->setValue(20);
    make_accessible(duree_slider, QStringLiteral("Durée du prêt"),
                    QStringLiteral("En années, de 5 à 30"));
    duree_titre->setBuddy(duree_slider);  // the caption labels the slider
    connect(duree_slider, &QSlider::valueChanged, this, &MainWindow::update_duree_label);
    slider_layout->addWidget(duree_slider);
    duree_label = new QLabel(QStringLiteral("20 ans"));
    duree_label->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: bold; color: %1; min-width: 60px;")
            .arg(to_qstring(COLORS["primary"])));
    slider_layout->addWidget(duree_label);
    duree_layout->addLayout(slider_layout);
    parametres_layout->addLayout(duree_layout);

    revenus_input = new InputField(QStringLiteral("Revenus mensuels nets (optionnel)"),
                                   QStringLiteral("€"), 4000);
    parametres_layout->addWidget(revenus_input);
    // The stretch takes the spare height, which keeps the fields at the top and pushes the button,
    // added after it, to the bottom.
    parametres_layout->addStretch();

    auto *calculer = new QPushButton(QStringLiteral("🔢 CALCULER"));
    calculer->setMinimumHeight(50);
    make_accessible(calculer, QStringLiteral("Calculer la simulation"),
                    QStringLiteral("Calcule la mensualité, le coût total, le coût des intérêts "
                                   "et le taux d'endettement"));
    // The gradient runs from left to right (x from 0 to 1, y constant), from the primary colour to
    // the secondary one.
    calculer->setStyleSheet(
        QStringLiteral("QPushButton {"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 %1, stop:1 %2);"
                       " font-size: 16px; }")
            .arg(to_qstring(COLORS["primary"]), to_qstring(COLORS["secondary"])));
    connect(calculer, &QPushButton::clicked, this, &MainWindow::calculer_simulation);
    click_on_return(page, calculer);
    parametres_layout->addWidget(calculer);
    // The same stretch factor, 1, is given to the results box below, so the two halves share the
    // width evenly.
    layout->addWidget(parametres, 1);

    auto *resultats = new QGroupBox(QStringLiteral("📊 Résultats"));
    make_accessible(resultats, QStringLiteral("Résultats"));
    auto *resultats_layout = new QVBoxLayout(resultats);
    resultats_layout->setSpacing(15);
    mensualite_card
        = new ResultCard(QStringLiteral("Mensualité"), QStringLiteral("0 €"),
                         QStringLiteral("Hors assurance"), to_qstring(COLORS["primary"]));
    cout_total_card = new ResultCard(QStringLiteral("Coût total du crédit"), QStringLiteral("0 €"),
                                     {}, to_qstring(COLORS["secondary"]));
    cout_interets_card = new ResultCard(QStringLiteral("Coût des intérêts"), QStringLiteral("0 €"),
                                        {}, to_qstring(COLORS["accent"]));
    // The warning colour is a starting state: the first calculation with an income replaces it
    // with the success or error colour.
    taux_endettement_card
        = new ResultCard(QStringLiteral("Taux d'endettement"), QStringLiteral("0 %"),
                         QStringLiteral("Max recommandé: 35%"), to_qstring(COLORS["warning"]));
    resultats_layout->addWidget(mensualite_card);
    resultats_layout->addWidget(cout_total_card);
    resultats_layout->addWidget(cout_interets_card);
    resultats_layout->addWidget(taux_endettement_card);
    resultats_layout->addStretch();
    layout->addWidget(resultats, 1);

    return page;
}

void MainWindow::update_duree_label(int value)
{
    // The slider starts at 5, so the plural is right for every value it can send.
    duree_label->setText(QStringLiteral("%1 ans").arg(value));
}

// Reads the inputs, has simuler_credit work out the loan, then passes the result to the cards, the
// table, the screen reader and the status bar. Both refusals return before current_result or a
// card is touched.
void MainWindow::calculer_simulation()
{
    const double montant = montant_input->value();
    const double taux = taux_input->value();
    const int duree_mois = duree_slider->value() * MOIS_PAR_AN;
    const double revenus = revenus_input->value();

    // Zero and negative amounts stop here, before the calculation. The warning is modal, so the
    // method waits for the user to close it.
    if (montant <= 0) {
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Veuillez saisir un montant valide."));
        return;
    }

    std::optional<SimulationResult> resultat = simuler_credit(montant, taux, duree_mois, revenus);
    if (!resultat) {
        // Only the rate can cause this: 1 + r rounds to 1, r is exactly -2, or
        // (1 + r)^n overflows. The window keeps everything it showed.
        QMessageBox::warning(this, QStringLiteral("Erreur"),
                             QStringLiteral("Ce prêt ne peut pas être calculé avec ce taux "
                                            "d'intérêt."));
        return;
    }
    // Replaced once the new result is known to exist, so a refused rate leaves the earlier
    // simulation whole and the lines below can dereference it.
    current_result = std::move(resultat);

    mensualite_card->set_value(to_qstring(texte_euros(current_result->mensualite)));
    cout_total_card->set_value(to_qstring(texte_euros(current_result->cout_total)));
    cout_interets_card->set_value(to_qstring(texte_euros(current_result->cout_interets)));

    // Without an income the card keeps the ratio and colour it showed.
    if (revenus > 0) {
        taux_endettement_card->set_value(to_qstring(texte_ratio(current_result->taux_endettement)));
        // A ratio equal to the maximum still counts as acceptable. With the maximum at 35, 36.2
        // gets the error colour and 16.1 the success colour.
        const std::string_view couleur = current_result->taux_endettement <= TAUX_ENDETTEMENT_MAX
            ? COLORS["success"]
            : COLORS["error"];
        taux_endettement_card->set_value_color(to_qstring(couleur));
    }

    // It takes no argument, so current_result must already hold the new loan when it is called.
    update_amortissement_table();

    // The results, spoken where the user stays; the ratio only when it was worked out.
    QString resume = QStringLiteral("Mensualité %1, coût total du crédit %2, coût des intérêts %3")
                         .arg(to_qstring(texte_euros(current_result->mensualite)),
                              to_qstring(texte_euros(current_result->cout_total)),
                              to_qstring(texte_euros(current_result->cout_interets)));
    if (revenus > 0) {
        // The strict comparison mirrors the <= used for the colour: at exactly the maximum the
        // card shows success and the speech says "en deçà".
        const bool au_dela = current_result->taux_endettement > TAUX_ENDETTEMENT_MAX;
        // One arg() call fills the three places in a single pass, so the percent sign inside the
        // inserted ratio is not searched again for place markers.
        resume += QStringLiteral(", taux d'endettement %1 (%2 du maximum recommandé de %3 %)")
                      .arg(ratio_parle(current_result->taux_endettement),
                           au_dela ? QStringLiteral("au-delà") : QStringLiteral("en deçà"),
                           to_qstring(texte_simple(TAUX_ENDETTEMENT_MAX)));
    }
    // Comes after the cards and the table are updated, so what is spoken is already on screen.
    announce(this, resume);

    // The status bar groups thousands with a comma ("1,450 €"), unlike the cards ("1 450 €"); the
    // tests compare both forms.
    statusBar()->showMessage(QStringLiteral("✅ Simulation calculée - Mensualité: ")
                             + to_qstring(texte_euros_virgules(current_result->mensualite)));
}
