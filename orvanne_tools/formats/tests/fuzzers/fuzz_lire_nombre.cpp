// libFuzzer target: lire_nombre never crashes and agrees with the reference decimal
// reading of the cleaned text, 0 where the reference refuses it.
#include "reference_decimale.h"
#include "textes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Spaces removed, commas made points.
std::string nettoyer(std::string_view texte)
{
    std::string nettoye;
    for (const char c : texte) {
        if (c == ' ')
            continue;
        nettoye.push_back(c == ',' ? '.' : c);
    }
    return nettoye;
}

[[noreturn]] void echec(std::string_view texte, double lu, double attendu)
{
    std::fprintf(stderr, "lire_nombre(\"%.*s\") gave %a, expected %a\n",
                 static_cast<int>(texte.size()), texte.data(), lu, attendu);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    // std::regex recurses once per character: longer texts would only test its stack.
    if (taille > 1000)
        return -1;
    const std::string_view texte(reinterpret_cast<const char *>(donnees), taille);
    const double lu = lire_nombre(texte);

    const std::string nettoye = nettoyer(texte);
    const double attendu = decimal_attendu(nettoye).value_or(0.0);
    if (std::bit_cast<std::uint64_t>(lu) != std::bit_cast<std::uint64_t>(attendu))
        echec(texte, lu, attendu);
    return 0;
}
