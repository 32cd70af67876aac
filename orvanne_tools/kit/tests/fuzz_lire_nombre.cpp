// libFuzzer target: lire_nombre never crashes and agrees with a plain reference
// reading: a regular expression decides whether the cleaned text is a number, and
// strtod in the "C" locale gives its value (signed infinity on overflow, signed zero
// on underflow).
#include "textes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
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

bool est_un_nombre(const std::string &texte)
{
    static const std::regex nombre(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)",
                                   std::regex::ECMAScript | std::regex::optimize);
    return std::regex_match(texte, nombre);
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
    // The process keeps the "C" locale: strtod reads "." as the decimal point.
    const double attendu = est_un_nombre(nettoye) ? std::strtod(nettoye.c_str(), nullptr) : 0.0;
    if (std::bit_cast<std::uint64_t>(lu) != std::bit_cast<std::uint64_t>(attendu))
        echec(texte, lu, attendu);
    return 0;
}
