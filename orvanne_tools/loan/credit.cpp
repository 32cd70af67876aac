#include "credit.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// A rate is zero when it compares equal to 0: 0 and -0.0, never the smallest
// non-zero rate.
bool est_taux_nul(double taux_annuel)
{
    return taux_annuel == 0;
}

// Two divisions, in this order: a single division by 1200 differs in the last bit
// for some rates (0.05 gives 4.1666666666666665e-05 here, 4.166666666666667e-05 so).
double taux_mensuel(double taux_annuel)
{
    return (taux_annuel / 100) / 12;
}

// (1 + r)^n with the library power on two doubles, never by repeated products.
// No value when a finite base gives an infinite power: an overflow, or a zero
// base with a negative exponent. An infinite or NaN base passes through.
std::optional<double> facteur(double r, int duree_mois)
{
    const double base = 1.0 + r;
    const double q = std::pow(base, static_cast<double>(duree_mois));
    if (std::isinf(q) && std::isfinite(base))
        return std::nullopt;
    return q;
}

// Every divisor is checked before dividing: a zero of either sign is a failure,
// whatever the dividend, NaN and infinities included.
std::optional<double> diviser(double dividende, double diviseur)
{
    if (diviseur == 0)
        return std::nullopt;
    return dividende / diviseur;
}

}  // namespace

double arrondir_centimes(double valeur)
{
    if (!std::isfinite(valeur))
        return valeur;
    // Not std::round(valeur * 100) / 100: it rounds the product, then ties away from zero.
    // The fixed form of DBL_MAX has 309 integer digits; sign, point and cents fit.
    char texte[330];
    const auto ecrit
        = std::to_chars(texte, texte + sizeof texte, valeur, std::chars_format::fixed, 2);
    double arrondi = valeur;
    std::from_chars(texte, ecrit.ptr, arrondi, std::chars_format::fixed);
    return arrondi;
}

std::optional<double> calculer_mensualite(double montant, double taux_annuel, int duree_mois)
{
    if (est_taux_nul(taux_annuel))
        return diviser(montant, static_cast<double>(duree_mois));

    const double r = taux_mensuel(taux_annuel);
    const auto q = facteur(r, duree_mois);
    if (!q)
        return std::nullopt;
    return diviser(montant * (r * *q), *q - 1);
}

std::optional<double> calculer_capacite_emprunt(double revenus, double charges, double taux_annuel,
                                                int duree_mois, double taux_endettement_max)
{
    const double mensualite_max = (revenus - charges) * (taux_endettement_max / 100);
    if (est_taux_nul(taux_annuel))
        return mensualite_max * static_cast<double>(duree_mois);

    const double r = taux_mensuel(taux_annuel);
    const auto q = facteur(r, duree_mois);
    if (!q)
        return std::nullopt;
    return diviser(mensualite_max * (*q - 1), r * *q);
}

std::optional<std::vector<AmortizationRow>>
generer_tableau_amortissement(double montant, double taux_annuel, int duree_mois)
{
    const auto mensualite = calculer_mensualite(montant, taux_annuel, duree_mois);
    if (!mensualite)
        return std::nullopt;

    // For a zero rate r is zero too (negative zero for -0.0), so is every interest.
    const double r = taux_mensuel(taux_annuel);
    std::vector<AmortizationRow> tableau;
    if (duree_mois > 0)
        tableau.reserve(static_cast<std::size_t>(duree_mois));

    // The running balance keeps full precision; only the stored rows are rounded.
    double solde = montant;
    for (int mois = 1; mois <= duree_mois; ++mois) {
        const double interets = solde * r;
        const double capital = *mensualite - interets;
        solde = solde - capital;

        CapitalRestant restant {arrondir_centimes(solde)};
        if (solde < 0) {
            // Overpaid: the row records the integer zero and the next month starts
            // from an exact zero.
            solde = 0.0;
            restant = CapitalRestant::zero_entier();
        }
        tableau.push_back({mois, arrondir_centimes(*mensualite), arrondir_centimes(capital),
                           arrondir_centimes(interets), restant});
    }
    return tableau;
}

std::optional<SimulationResult> simuler_credit(double montant, double taux_annuel, int duree_mois,
                                               double revenus)
{
    const auto mensualite = calculer_mensualite(montant, taux_annuel, duree_mois);
    if (!mensualite)
        return std::nullopt;
    const double cout_total = *mensualite * static_cast<double>(duree_mois);
    const double cout_interets = cout_total - montant;
    // Not "revenus <= 0": a NaN income also gives exactly 0.
    const double taux_endettement = revenus > 0 ? (*mensualite / revenus) * 100 : 0.0;

    auto tableau = generer_tableau_amortissement(montant, taux_annuel, duree_mois);
    if (!tableau)
        return std::nullopt;

    return SimulationResult {
        montant,    taux_annuel,   duree_mois,       *mensualite,
        cout_total, cout_interets, taux_endettement, std::move(tableau).value()};
}
