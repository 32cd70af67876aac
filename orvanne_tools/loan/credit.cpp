#include "credit.h"
#include "puissance.h"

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
    return (taux_annuel / 100) / MOIS_PAR_AN;
}

// (1 + r)^n with the power on two doubles, never by repeated products: puissance,
// the exact power rounded once, the same double on every system.
// No value when a finite base gives an infinite power: an overflow, or a zero
// base with a negative exponent. An infinite or NaN base passes through.
std::optional<double> facteur(double r, int duree_mois)
{
    const double base = 1.0 + r;
    const double q = puissance(base, static_cast<double>(duree_mois));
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

// The rounding is defined on the decimal text: the fixed form with two decimals,
// which std::to_chars rounds on the exact value, ties to even, read back by
// std::from_chars as the nearest double. Not std::round(valeur * 100) / 100: it
// rounds the product first, then ties away from zero.
double arrondir_centimes_texte(double valeur)
{
    // The fixed form of DBL_MAX has 309 integer digits; sign, point and cents fit.
    char texte[330];
    const auto ecrit
        = std::to_chars(texte, texte + sizeof texte, valeur, std::chars_format::fixed, 2);
    double arrondi = valeur;
    std::from_chars(texte, ecrit.ptr, arrondi, std::chars_format::fixed);
    return arrondi;
}

}  // namespace

// Below 10^13 in magnitude, which holds every amount of a loan, the same double
// comes from the exact product by 100, about ten times faster than the text:
//  - produit = valeur * 100 rounded, and erreur = valeur * 100 - produit, exact
//    (fma computes it without rounding; it is a small multiple of the unit of
//    valeur, so it never underflows);
//  - centimes = produit rounded to an integer, ties to even (adding and taking
//    away 1.5 * 2^52 while |produit| < 2^51), with the sign of produit so that a
//    negative value that rounds to zero gives -0;
//  - reste = produit - centimes is exact. While |produit| < 2^52, produit,
//    centimes and 1/2 are all multiples of the unit u of produit and |erreur| <= u/2,
//    so when |reste| < 1/2 the exact product is nearer to centimes too. Only when
//    reste is exactly +-1/2 can erreur move the exact product across the half:
//    beyond it, the next integer away; short of it, centimes; on it (erreur = 0),
//    a true tie, and centimes is already even;
//  - centimes / 100 is then the division of two exact doubles, correctly rounded:
//    the double nearest to the decimal, as from_chars reads it.
// Assumes the default rounding mode, which the program never changes, and no
// contraction of a product and a sum into one fma (-ffp-contract=off).
double arrondir_centimes(double valeur)
{
    if (!std::isfinite(valeur))
        return valeur;
    constexpr double LIMITE = 1e13;  // |produit| stays below 10^15 < 2^50
    if (!(std::fabs(valeur) < LIMITE))
        return arrondir_centimes_texte(valeur);

    const double produit = valeur * 100;
    const double erreur = std::fma(valeur, 100.0, -produit);
    constexpr double ENTIER = 0x1.8p52;
    double centimes = std::copysign((produit + ENTIER) - ENTIER, produit);
    const double reste = produit - centimes;
    if (reste == 0.5 && erreur > 0)
        centimes += 1;
    else if (reste == -0.5 && erreur < 0)
        centimes -= 1;
    return centimes / 100;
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
