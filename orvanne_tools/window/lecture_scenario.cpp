#include "lecture_scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace {

constexpr std::string_view euro = "\xE2\x82\xAC";  // "€" in UTF-8

bool est_blanc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool est_chiffre(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view sans_blancs_autour(std::string_view texte)
{
    while (!texte.empty() && est_blanc(texte.front()))
        texte.remove_prefix(1);
    while (!texte.empty() && est_blanc(texte.back()))
        texte.remove_suffix(1);
    return texte;
}

// A decimal number that passed the grammar check, cut into its parts.
struct Decimal
{
    std::string_view entiers;  // digits before the point
    std::string_view fraction;  // digits after the point
    long long exposant = 0;  // saturated far beyond the range of a double
};

// Checks the grammar of the number reading (without the surrounding white space).
std::optional<Decimal> decouper(std::string_view texte)
{
    std::size_t i = 0;
    const auto chiffres = [&] {
        const std::size_t debut = i;
        while (i < texte.size() && est_chiffre(texte[i]))
            ++i;
        return texte.substr(debut, i - debut);
    };

    Decimal nombre;
    if (i < texte.size() && (texte[i] == '+' || texte[i] == '-'))
        ++i;
    nombre.entiers = chiffres();
    if (i < texte.size() && texte[i] == '.') {
        ++i;
        nombre.fraction = chiffres();
    }
    if (nombre.entiers.empty() && nombre.fraction.empty())
        return std::nullopt;

    if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
        ++i;
        bool negatif = false;
        if (i < texte.size() && (texte[i] == '+' || texte[i] == '-'))
            negatif = texte[i++] == '-';
        const std::string_view exposant = chiffres();
        if (exposant.empty())
            return std::nullopt;
        // Any exponent beyond 10^15 is out of range whatever the mantissa, whose
        // length a text can never bring near that.
        constexpr long long plafond = 1'000'000'000'000'000;
        for (const char c : exposant)
            nombre.exposant = std::min(plafond, nombre.exposant * 10 + (c - '0'));
        if (negatif)
            nombre.exposant = -nombre.exposant;
    }
    if (i != texte.size())
        return std::nullopt;
    return nombre;
}

// from_chars reports an out-of-range value without telling overflow from underflow.
// The decimal exponent of the first non-zero digit tells: from 0 up the number is
// too large (it can only be beyond the largest double), below 0 too small.
bool depasse_le_plus_grand(const Decimal &nombre)
{
    const auto premier_non_nul = [](std::string_view chiffres) {
        return static_cast<long long>(chiffres.find_first_not_of('0'));
    };
    const auto nb_entiers = static_cast<long long>(nombre.entiers.size());
    long long position;  // of the first non-zero digit, 0 for the units
    if (nombre.entiers.find_first_not_of('0') != std::string_view::npos)
        position = nb_entiers - 1 - premier_non_nul(nombre.entiers);
    else if (nombre.fraction.find_first_not_of('0') != std::string_view::npos)
        position = -1 - premier_non_nul(nombre.fraction);
    else
        return false;  // zero is never out of range
    return nombre.exposant + position >= 0;
}

}  // namespace

std::optional<double> lire_nombre_strict(std::string_view texte)
{
    texte = sans_blancs_autour(texte);
    const std::optional<Decimal> nombre = decouper(texte);
    if (!nombre)
        return std::nullopt;

    // from_chars takes a leading "-" but not a "+".
    const bool negatif = texte.front() == '-';
    if (texte.front() == '+')
        texte.remove_prefix(1);
    double valeur = 0.0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur,
                                               std::chars_format::general);
    if (erreur == std::errc::result_out_of_range) {
        const double magnitude
            = depasse_le_plus_grand(*nombre) ? std::numeric_limits<double>::infinity() : 0.0;
        return std::copysign(magnitude, negatif ? -1.0 : 1.0);
    }
    if (erreur != std::errc {} || fin != texte.data() + texte.size())
        return std::nullopt;
    return valeur;
}

std::optional<int> lire_entier(std::string_view texte)
{
    std::string_view chiffres = texte;
    if (!chiffres.empty() && (chiffres.front() == '+' || chiffres.front() == '-'))
        chiffres.remove_prefix(1);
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
    constexpr int annees_max = std::numeric_limits<int>::max() / 12;
    constexpr int annees_min = std::numeric_limits<int>::min() / 12;
    if (!annees || *annees > annees_max || *annees < annees_min)
        return std::nullopt;
    return *annees * 12;
}
