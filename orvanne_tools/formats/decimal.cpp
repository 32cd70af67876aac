#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// Any exponent beyond 10^15 is out of range whatever the mantissa, whose length a
// text can never bring near that; saturating there keeps the exponent's sign and
// the overflow decision below exact.
constexpr std::int64_t EXPOSANT_PLAFOND = 1'000'000'000'000'000;

// std::from_chars reports an out-of-range value without telling overflow from
// underflow. The decimal exponent of the first non-zero mantissa digit tells: from
// 0 up the number can only be beyond the largest double, below 0 under the
// smallest subnormal. A zero mantissa is never out of range.
bool depasse_le_plus_grand(std::string_view entiers, std::string_view fraction,
                           std::int64_t exposant)
{
    std::int64_t position;  // of the first non-zero digit, 0 for the units
    if (const std::size_t i = entiers.find_first_not_of('0'); i != std::string_view::npos)
        position = static_cast<std::int64_t>(entiers.size() - 1 - i);
    else if (const std::size_t j = fraction.find_first_not_of('0'); j != std::string_view::npos)
        position = -1 - static_cast<std::int64_t>(j);
    else
        return false;
    return exposant + position >= 0;
}

}  // namespace

std::variant<double, RefusDecimal> lire_decimal(std::string_view texte)
{
    std::size_t i = 0;
    const auto chiffres = [&] {
        const std::size_t debut = i;
        while (i < texte.size() && est_chiffre(texte[i]))
            ++i;
        return texte.substr(debut, i - debut);
    };

    const bool negatif = !texte.empty() && texte.front() == '-';
    if (!texte.empty() && (texte.front() == '+' || texte.front() == '-'))
        ++i;
    const std::string_view entiers = chiffres();
    std::string_view fraction;
    if (i < texte.size() && texte[i] == '.') {
        ++i;
        fraction = chiffres();
    }
    if (entiers.empty() && fraction.empty())
        return RefusDecimal::sans_chiffre;

    std::int64_t exposant = 0;
    if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
        ++i;
        bool exposant_negatif = false;
        if (i < texte.size() && (texte[i] == '+' || texte[i] == '-'))
            exposant_negatif = texte[i++] == '-';
        const std::string_view chiffres_exposant = chiffres();
        if (chiffres_exposant.empty())
            return RefusDecimal::exposant_sans_chiffre;
        for (const char c : chiffres_exposant)
            exposant = std::min(EXPOSANT_PLAFOND, exposant * 10 + (c - '0'));
        if (exposant_negatif)
            exposant = -exposant;
    }
    if (i != texte.size())
        return RefusDecimal::caractere_en_trop;

    // The grammar holds, so from_chars sees nothing but the number: alone it would
    // also take "inf", "nan" and stop at the "x" of "0x10". It takes a leading "-"
    // but not a "+".
    if (texte.front() == '+')
        texte.remove_prefix(1);
    double valeur = 0.0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (erreur == std::errc::result_out_of_range) {
        const double magnitude = depasse_le_plus_grand(entiers, fraction, exposant)
            ? std::numeric_limits<double>::infinity()
            : 0.0;
        return negatif ? -magnitude : magnitude;
    }
    if (erreur != std::errc {} || fin != texte.data() + texte.size())
        return RefusDecimal::caractere_en_trop;  // not expected once the grammar holds
    return valeur;
}
