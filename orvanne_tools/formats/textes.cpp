#include "textes.h"

#include "decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <variant>

namespace {

constexpr std::string_view INFINI = "infini";
constexpr std::string_view MOINS_INFINI = "-infini";
constexpr std::string_view INDEFINI = "indéfini";

// Room for every character std::to_chars writes here: fixed notation of the largest
// double is 309 integer digits, plus "." and 2 decimals; the shortest fixed form of
// the smallest doubles is "0." followed by about 325 digits.
constexpr std::size_t TAILLE_TAMPON = 512;

std::string_view mot_non_fini(double valeur)
{
    if (std::isnan(valeur))
        return INDEFINI;
    return std::signbit(valeur) ? MOINS_INFINI : INFINI;
}

// Writes valeur with the given decimals, a separator between groups of three integer
// digits ('\0' for none) and the unit. Fixed notation with a precision rounds the
// exact value of the double, ties to even: 0.125 gives "0.12", 2.5 gives "2".
// The magnitude is written first and the sign added after, so that a negative value
// rounding to zero keeps its "-".
std::string ecrire(double valeur, int decimales, char separateur, std::string_view unite)
{
    std::string texte;
    if (!std::isfinite(valeur)) {
        texte = mot_non_fini(valeur);
        texte += unite;
        return texte;
    }

    std::array<char, TAILLE_TAMPON> tampon;
    const auto [fin, ec] = std::to_chars(tampon.data(), tampon.data() + tampon.size(),
                                         std::fabs(valeur), std::chars_format::fixed, decimales);
    if (ec != std::errc {})  // unreachable: the buffer holds the longest text
        return std::string(INDEFINI) + std::string(unite);
    const std::string_view chiffres(tampon.data(), static_cast<std::size_t>(fin - tampon.data()));
    const std::string_view entier = chiffres.substr(0, chiffres.find('.'));
    const std::string_view fraction = chiffres.substr(entier.size());

    texte.reserve(chiffres.size() + chiffres.size() / 3 + unite.size() + 1);
    if (std::signbit(valeur))
        texte += '-';
    for (std::size_t i = 0; i < entier.size(); ++i) {
        if (separateur != '\0' && i > 0 && (entier.size() - i) % 3 == 0)
            texte += separateur;
        texte += entier[i];
    }
    texte += fraction;
    texte += unite;
    return texte;
}

}  // namespace

std::string texte_euros(double valeur)
{
    return ecrire(valeur, 0, ' ', " €");
}

std::string texte_centimes(double valeur)
{
    return ecrire(valeur, 2, ' ', " €");
}

std::string texte_euros_virgules(double valeur)
{
    return ecrire(valeur, 0, ',', " €");
}

std::string texte_ratio(double valeur)
{
    return ecrire(valeur, 1, '\0', " %");
}

std::string texte_nombre(double valeur)
{
    return ecrire(valeur, 0, ' ', "");
}

// Fixed notation without a precision gives the fewest characters that read back as
// the same double, laid out positionally. Where the shortest scientific form would
// need an exponent, the zeros are written out: 1e-7 gives "0.0000001", and a large
// value may show its exact integer digits when they are fewer characters than the
// round digits followed by zeros (1e23 gives "99999999999999991611392").
std::string texte_simple(double valeur)
{
    if (!std::isfinite(valeur))
        return std::string(mot_non_fini(valeur));
    std::array<char, TAILLE_TAMPON> tampon;
    const auto [fin, ec] = std::to_chars(tampon.data(), tampon.data() + tampon.size(), valeur,
                                         std::chars_format::fixed);
    if (ec != std::errc {})  // unreachable: the buffer holds the longest text
        return std::string(INDEFINI);
    return std::string(tampon.data(), fin);
}

// Notations left out on purpose, all read as 0 like any other unreadable text:
// words for infinity or not-a-number ("inf", "NaN"), "_" between digits ("1_000"),
// digits of scripts other than ASCII, and white space other than U+0020 (tab, line
// feed, no-break space), around the number or inside it.
double lire_nombre(std::string_view texte)
{
    std::string nettoye;
    nettoye.reserve(texte.size());
    for (const char c : texte) {
        if (c != ' ')
            nettoye += c == ',' ? '.' : c;
    }

    const std::variant<double, RefusDecimal> lu = lire_decimal(nettoye);
    const double *valeur = std::get_if<double>(&lu);
    return valeur ? *valeur : 0.0;
}
