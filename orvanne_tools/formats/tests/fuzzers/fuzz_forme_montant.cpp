// libFuzzer target: the export's amount form of any double, taken from the input's
// bit pattern, against a reference written apart from it. The reference starts
// from the exact decimal value of the double (all its digits) and tries 1, 2, …
// significant digits: for each count the two candidates that enclose the value
// (truncated, and truncated plus one unit), kept when strtod reads them back to
// the same double; the first count with a candidate wins, and of two candidates
// the nearer (the even one on a tie). It then lays the digits out by the rules of
// the file format. On top of the exact comparison, the text must read back with
// strtod and match the pattern of its range, which names the broken rule.
#include "export_csv.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>

namespace {

// A positive decimal number: significant digits without trailing zeros, and the
// power of ten of the first one.
struct Decimal
{
    std::string chiffres;
    int exposant = 0;
};

// The exact decimal value of a positive finite double: 767 significant digits
// hold that of any double.
Decimal valeur_exacte(double grandeur)
{
    std::array<char, 800> tampon {};
    const char *fin = std::to_chars(tampon.data(), tampon.data() + tampon.size(), grandeur,
                                    std::chars_format::scientific, 766)
                          .ptr;
    const std::string_view texte(tampon.data(), static_cast<std::size_t>(fin - tampon.data()));
    const std::size_t e = texte.find('e');
    Decimal exacte;
    exacte.chiffres = std::string(texte.substr(0, 1)) + std::string(texte.substr(2, e - 2));
    exacte.chiffres.erase(exacte.chiffres.find_last_not_of('0') + 1);
    const std::string_view texte_exposant = texte.substr(e + 1);
    std::from_chars(texte_exposant.data() + (texte_exposant.front() == '+' ? 1 : 0),
                    texte_exposant.data() + texte_exposant.size(), exacte.exposant);
    return exacte;
}

// The digits plus one unit in the last place ("129" gives "13", "99" gives "1"
// one power of ten higher).
Decimal plus_une_unite(Decimal nombre)
{
    std::string &chiffres = nombre.chiffres;
    while (!chiffres.empty() && chiffres.back() == '9')
        chiffres.pop_back();
    if (chiffres.empty()) {
        chiffres = "1";
        ++nombre.exposant;
    } else {
        ++chiffres.back();
    }
    return nombre;
}

bool relu_a_l_identique(const std::string &texte, double valeur)
{
    char *fin = nullptr;
    // The process keeps the "C" locale: strtod reads "." as the decimal point.
    const double relu = std::strtod(texte.c_str(), &fin);
    return fin == texte.c_str() + texte.size()
        && std::bit_cast<std::uint64_t>(relu) == std::bit_cast<std::uint64_t>(valeur);
}

// The digits as an integer times a power of ten: "13" at 10^-1 reads "13e-2".
bool relu_a_l_identique(const Decimal &nombre, double grandeur)
{
    const int puissance = nombre.exposant + 1 - static_cast<int>(nombre.chiffres.size());
    return relu_a_l_identique(nombre.chiffres + "e" + std::to_string(puissance), grandeur);
}

// The shortest digits that read back as the double, the nearer of two.
Decimal chiffres_les_plus_courts(double grandeur)
{
    const Decimal exacte = valeur_exacte(grandeur);
    for (std::size_t n = 1;; ++n) {
        if (exacte.chiffres.size() <= n)
            return exacte;
        const Decimal tronque {exacte.chiffres.substr(0, n), exacte.exposant};
        const Decimal plus_un = plus_une_unite(tronque);
        const bool tronque_relu = relu_a_l_identique(tronque, grandeur);
        const bool plus_un_relu = relu_a_l_identique(plus_un, grandeur);
        // The digits cut off, as a fraction of the last unit, against one half. A tie
        // happens ("...872.125" between ".12" and ".13"); like std::to_chars, the
        // even last digit wins.
        const std::string reste = exacte.chiffres.substr(n);
        const bool plus_pres_du_tronque
            = reste < "5" || (reste == "5" && (tronque.chiffres.back() - '0') % 2 == 0);
        if (tronque_relu && (!plus_un_relu || plus_pres_du_tronque))
            return tronque;
        if (plus_un_relu)
            return plus_un;
    }
}

std::string forme_attendue(double valeur)
{
    if (std::isnan(valeur))
        return "nan";
    std::string texte = std::signbit(valeur) ? "-" : "";
    const double grandeur = std::fabs(valeur);
    if (std::isinf(grandeur))
        return texte + "inf";
    if (grandeur == 0.0)
        return texte + "0.0";

    const auto [chiffres, exposant] = chiffres_les_plus_courts(grandeur);
    const auto n = static_cast<int>(chiffres.size());
    if (grandeur >= 1e-4 && grandeur < 1e16) {
        if (exposant < 0)
            return texte + "0." + std::string(static_cast<std::size_t>(-exposant - 1), '0')
                + chiffres;
        const int entiers = exposant + 1;
        if (n <= entiers)
            return texte + chiffres + std::string(static_cast<std::size_t>(entiers - n), '0')
                + ".0";
        return texte + chiffres.substr(0, static_cast<std::size_t>(entiers)) + "."
            + chiffres.substr(static_cast<std::size_t>(entiers));
    }
    texte += chiffres.substr(0, 1);
    if (n > 1)
        texte += "." + chiffres.substr(1);
    texte += exposant < 0 ? "e-" : "e+";
    const int puissance = std::abs(exposant);
    return texte + (puissance < 10 ? "0" : "") + std::to_string(puissance);
}

// The layout of each range, whatever the digits.
bool bonne_disposition(const std::string &texte, double valeur)
{
    static const std::regex positionnelle(R"(-?(0|[1-9][0-9]*)\.[0-9]+)");
    static const std::regex exponentielle(
        R"(-?[1-9](\.[0-9]*[1-9])?e[+-]([0-9]{2}|[1-9][0-9]{2}))");
    if (std::signbit(valeur) != (texte.front() == '-'))
        return false;
    const double grandeur = std::fabs(valeur);
    if (grandeur == 0.0)
        return texte == "0.0" || texte == "-0.0";
    if (grandeur >= 1e-4 && grandeur < 1e16)
        return std::regex_match(texte, positionnelle);
    return std::regex_match(texte, exponentielle)
        && (texte.find("e+") != std::string::npos) == (grandeur >= 1.0);
}

[[noreturn]] void echec(const char *regle, double valeur, const std::string &texte,
                        const std::string &attendu)
{
    std::fprintf(stderr, "texte_montant_csv(%a) [bits %016llx] gave \"%s\", expected \"%s\": %s\n",
                 valeur, static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(valeur)),
                 texte.c_str(), attendu.c_str(), regle);
    std::abort();
}

void verifier(double valeur)
{
    const std::string texte = texte_montant_csv(valeur);
    const std::string attendu = forme_attendue(valeur);
    if (texte.empty())
        echec("empty text", valeur, texte, attendu);
    if (std::isfinite(valeur)) {
        if (!relu_a_l_identique(texte, valeur))
            echec("does not read back as the same double", valeur, texte, attendu);
        if (!bonne_disposition(texte, valeur))
            echec("wrong layout for its range", valeur, texte, attendu);
    }
    if (texte != attendu)
        echec("not the shortest nearest digits, or not the fixed word", valeur, texte, attendu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    // Eight bytes make a double; shorter inputs are padded with zero bytes.
    if (taille > 8)
        return -1;
    std::array<std::uint8_t, 8> octets {};
    if (taille > 0)
        std::memcpy(octets.data(), donnees, taille);
    verifier(std::bit_cast<double>(octets));
    // The schedule writes amounts rounded to cents, which random bit patterns seldom
    // are: the same bytes as a count of cents below 10^18 give one.
    const auto centimes = std::bit_cast<std::int64_t>(octets) % 1'000'000'000'000'000'000;
    verifier(static_cast<double>(centimes) / 100.0);
    return 0;
}
