/*
 * Turns the text of a cell into a value in two stages: a cleaning pass builds a copy without
 * currency, percent or grouping marks, then a strict reading takes all that is left or refuses it.
 * Amounts and rates differ only in their cleaning; both end in lire_nombre_strict, which trims
 * white space and leaves the grammar to lire_decimal. Durations go through premier_mot and
 * lire_entier instead, so whatever follows the first word is ignored. No state is kept between
 * calls.
 */
#include "lecture_scenario.h"

#include "credit.h"
#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>
#include <variant>

namespace {

constexpr std::string_view euro = "\xE2\x82\xAC";  // "€" in UTF-8

bool est_blanc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view sans_blancs_autour(std::string_view texte)
{
    while (!texte.empty() && est_blanc(texte.front()))
        texte.remove_prefix(1);
    while (!texte.empty() && est_blanc(texte.back()))
        texte.remove_suffix(1);
    return texte;
}

}  // namespace

std::optional<double> lire_nombre_strict(std::string_view texte)
{
    // The reason for a refusal stops here: callers learn only that there is no value.
    const std::variant<double, RefusDecimal> lu = lire_decimal(sans_blancs_autour(texte));
    if (const double *valeur = std::get_if<double>(&lu))
        return *valeur;
    return std::nullopt;
}

std::optional<int> lire_entier(std::string_view texte)
{
    std::string_view chiffres = texte;
    if (!chiffres.empty() && (chiffres.front() == '+' || chiffres.front() == '-'))
        chiffres.remove_prefix(1);
    // Keeps "+-5" out: once its "+" is dropped, from_chars would read the rest as -5. It also
    // guarantees that texte is not empty when its front is read below.
    if (chiffres.empty() || !std::all_of(chiffres.begin(), chiffres.end(), est_chiffre))
        return std::nullopt;

    // from_chars takes a leading "-" but not a "+".
    const std::string_view lu = texte.front() == '+' ? chiffres : texte;
    int valeur = 0;
    const auto [fin, erreur] = std::from_chars(lu.data(), lu.data() + lu.size(), valeur);
    if (erreur != std::errc {} || fin != lu.data() + lu.size())
        return std::nullopt;  // out of the range of int
    return valeur;
}

std::optional<std::string_view> premier_mot(std::string_view texte)
{
    const auto debut = std::find_if_not(texte.begin(), texte.end(), est_blanc);
    if (debut == texte.end())
        return std::nullopt;
    const auto fin = std::find_if(debut, texte.end(), est_blanc);
    return texte.substr(static_cast<std::size_t>(debut - texte.begin()),
                        static_cast<std::size_t>(fin - debut));
}

std::string nettoyer_montant(std::string_view texte)
{
    std::string propre;
    propre.reserve(texte.size());
    while (!texte.empty()) {
        if (texte.starts_with(euro)) {
            texte.remove_prefix(euro.size());
            continue;
        }
        if (texte.front() != ' ' && texte.front() != ',')
            propre.push_back(texte.front());
        texte.remove_prefix(1);
    }
    return propre;
}

std::string nettoyer_taux(std::string_view texte)
{
    std::string propre;
    propre.reserve(texte.size());
    for (const char c : texte) {
        if (c == ',')
            propre.push_back('.');
        else if (c != '%')
            propre.push_back(c);
    }
    return propre;
}

std::optional<double> lire_montant_scenario(std::string_view texte)
{
    return lire_nombre_strict(nettoyer_montant(texte));
}

std::optional<double> lire_taux_scenario(std::string_view texte)
{
    return lire_nombre_strict(nettoyer_taux(texte));
}

std::optional<int> lire_duree_mois(std::string_view texte)
{
    const std::optional<std::string_view> mot = premier_mot(texte);
    if (!mot)
        return std::nullopt;
    const std::optional<int> annees = lire_entier(*mot);
    // Bounds checked before multiplying, as signed overflow is undefined. With a 32-bit int and 12
    // months, 178956970 years give 2147483640 months, which fits; one year more would not.
    // Division truncates toward zero, so the lower bound is -178956970.
    constexpr int annees_max = std::numeric_limits<int>::max() / MOIS_PAR_AN;
    constexpr int annees_min = std::numeric_limits<int>::min() / MOIS_PAR_AN;
    if (!annees || *annees > annees_max || *annees < annees_min)
        return std::nullopt;
    return *annees * MOIS_PAR_AN;
}
