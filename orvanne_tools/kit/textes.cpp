#include "textes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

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

// What the grammar check learns of a cleaned text.
struct Forme
{
    bool nombre = false;  // the whole text is a decimal number
    bool negatif = false;  // it starts with "-"
    // Decimal exponent of the first non-zero mantissa digit, exponent included
    // ("123e5" gives 7, "0.004" gives -3); only meaningful when such a digit exists.
    std::int64_t ordre = 0;
    bool mantisse_nulle = true;  // every mantissa digit is 0
};

bool est_chiffre(char c)
{
    return c >= '0' && c <= '9';
}

// Checks [+-]? digits with at most one "." and at least one digit, then an optional
// (e|E)[+-]?digits. Only ASCII digits count: std::from_chars alone would also take
// "inf", "nan" and, after a "0", stop at the "x" of "0x10"; the check refuses them
// before from_chars sees the text.
Forme analyser(std::string_view texte)
{
    // Saturates the exponent: no text holds anywhere near 10^15 digits, so a
    // saturated exponent still gives ordre its true sign.
    constexpr std::int64_t EXPOSANT_MAX = 1'000'000'000'000'000;

    Forme forme;
    std::size_t i = 0;
    if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
        forme.negatif = texte[i] == '-';
        ++i;
    }

    bool point = false;
    std::int64_t chiffres = 0;
    std::int64_t chiffres_entiers = 0;  // digits before the point
    std::int64_t premier_non_nul = -1;  // index of the first non-zero digit among all digits
    for (; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c == '.' && !point) {
            point = true;
        } else if (est_chiffre(c)) {
            if (c != '0' && premier_non_nul < 0)
                premier_non_nul = chiffres;
            ++chiffres;
            if (!point)
                ++chiffres_entiers;
        } else {
            break;
        }
    }
    if (chiffres == 0)
        return forme;

    std::int64_t exposant = 0;
    if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
        ++i;
        bool exposant_negatif = false;
        if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
            exposant_negatif = texte[i] == '-';
            ++i;
        }
        const std::size_t debut = i;
        for (; i < texte.size() && est_chiffre(texte[i]); ++i) {
            if (exposant < EXPOSANT_MAX)
                exposant = exposant * 10 + (texte[i] - '0');
        }
        if (i == debut)
            return forme;
        if (exposant_negatif)
            exposant = -exposant;
    }
    if (i != texte.size())
        return forme;

    forme.nombre = true;
    forme.mantisse_nulle = premier_non_nul < 0;
    forme.ordre = chiffres_entiers - 1 - premier_non_nul + exposant;
    return forme;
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

    const Forme forme = analyser(nettoye);
    if (!forme.nombre)
        return 0.0;

    // from_chars refuses a leading "+"; it takes "-" itself.
    const char *debut = nettoye.data() + (nettoye.front() == '+' ? 1 : 0);
    const char *limite = nettoye.data() + nettoye.size();
    double valeur = 0.0;
    const auto [fin, ec] = std::from_chars(debut, limite, valeur);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: beyond the largest double the decimal
        // order is at least 308, below the smallest subnormal at most -324.
        const bool depassement = !forme.mantisse_nulle && forme.ordre > 0;
        const double magnitude = depassement ? std::numeric_limits<double>::infinity() : 0.0;
        return forme.negatif ? -magnitude : magnitude;
    }
    if (ec != std::errc {} || fin != limite)  // not expected once the grammar holds
        return 0.0;
    return valeur;
}
