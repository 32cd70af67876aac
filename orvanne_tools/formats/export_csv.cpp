/*
 * Builds the text of a loan schedule by appending field after field to a single string. Each
 * amount first has its sign, zero, infinity or NaN settled, and only a finite positive magnitude
 * goes on to have its digits laid out. The functions for a lone amount or balance use the same
 * helpers as the whole table, so a value reads the same in both. No state is kept between calls.
 */
#include "export_csv.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Appends the amount form of a finite, positive, non-zero value.
void ajouter_positif(std::string &texte, double valeur)
{
    // The scientific form carries the shortest round-trip digits and the power of
    // ten of the first one: "d[.ddd]e±xx". 32 characters hold any double's.
    std::array<char, 32> tampon {};
    // The error code is not needed: 17 digits, a point and an exponent such as e-308 make 23
    // characters at most. No null is written, so the length comes from the end pointer.
    const char *fin = std::to_chars(tampon.data(), tampon.data() + tampon.size(), valeur,
                                    std::chars_format::scientific)
                          .ptr;
    const std::string_view scientifique(tampon.data(),
                                        static_cast<std::size_t>(fin - tampon.data()));
    if (!(valeur >= 1e-4 && valeur < 1e16)) {
        texte += scientifique;
        return;
    }

    const std::size_t e = scientifique.find('e');
    // Keeps the digits alone: 1449.9 arrives as "1.4499e+03" and leaves "14499" with exponent 3.
    std::string chiffres(scientifique.substr(0, e));
    if (chiffres.size() > 1)
        chiffres.erase(1, 1);  // the point after the first digit
    const std::string_view texte_exposant = scientifique.substr(e + 1);
    int exposant = 0;
    // from_chars accepts a leading "-" but not a "+", which is skipped here.
    std::from_chars(texte_exposant.data() + (texte_exposant.front() == '+' ? 1 : 0),
                    texte_exposant.data() + texte_exposant.size(), exposant);
    const int n = static_cast<int>(chiffres.size());

    if (exposant < 0) {  // 0.000d to 0.ddd
        texte += "0.";
        // 0.05 is "5e-02": one zero, then the digit, gives "0.05".
        texte.append(static_cast<std::size_t>(-exposant - 1), '0');
        texte += chiffres;
    } else if (n > exposant + 1) {  // the point falls among the digits
        // For "14499" and exponent 3, the first four digits go before the point: "1449.9".
        texte.append(chiffres, 0, static_cast<std::size_t>(exposant + 1));
        texte += '.';
        texte.append(chiffres, static_cast<std::size_t>(exposant + 1));
    } else {  // a whole number: zeros up to the units, then ".0"
        texte += chiffres;
        // 250000 is "2.5e+05": two digits and 5 + 1 - 2 = 4 zeros. The count is 0 when the digits
        // already reach the units.
        texte.append(static_cast<std::size_t>(exposant + 1 - n), '0');
        texte += ".0";
    }
}

void ajouter_montant(std::string &texte, double valeur)
{
    // Tested before the sign, since a NaN can carry a sign bit and would come out as "-nan".
    if (std::isnan(valeur)) {
        texte += "nan";
        return;
    }
    // signbit also catches negative zero, which a comparison with 0 would miss.
    if (std::signbit(valeur))
        texte += '-';
    const double grandeur = std::fabs(valeur);
    if (std::isinf(grandeur))
        texte += "inf";
    else if (grandeur == 0.0)
        texte += "0.0";
    else
        ajouter_positif(texte, grandeur);
}

void ajouter_capital_restant(std::string &texte, const CapitalRestant &capital_restant)
{
    // The flag takes precedence: montant is not read when it is set.
    if (capital_restant.est_zero_entier)
        texte += '0';
    else
        ajouter_montant(texte, capital_restant.montant);
}

void ajouter_entier(std::string &texte, int valeur)
{
    // The longest int, -2147483648, takes 11 characters.
    std::array<char, 16> tampon {};
    const auto resultat = std::to_chars(tampon.data(), tampon.data() + tampon.size(), valeur);
    texte.append(tampon.data(), resultat.ptr);
}

}  // namespace

std::string texte_montant_csv(double valeur)
{
    std::string texte;
    ajouter_montant(texte, valeur);
    return texte;
}

std::string texte_capital_restant_csv(const CapitalRestant &capital_restant)
{
    std::string texte;
    ajouter_capital_restant(texte, capital_restant);
    return texte;
}

std::string texte_csv(const std::vector<AmortizationRow> &tableau)
{
    std::string texte;
    // A line is at most about 5 × 24 characters; 40 covers the usual ones.
    texte.reserve(ENTETE_CSV.size() + FIN_DE_LIGNE_CSV.size() + tableau.size() * 40);
    texte += ENTETE_CSV;
    texte += FIN_DE_LIGNE_CSV;
    for (const AmortizationRow &ligne : tableau) {
        ajouter_entier(texte, ligne.mois);
        texte += ';';
        ajouter_montant(texte, ligne.mensualite);
        texte += ';';
        ajouter_montant(texte, ligne.capital);
        texte += ';';
        ajouter_montant(texte, ligne.interets);
        texte += ';';
        ajouter_capital_restant(texte, ligne.capital_restant);
        texte += FIN_DE_LIGNE_CSV;
    }
    return texte;
}
