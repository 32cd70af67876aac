// arrondir_centimes decides on the exact product by 100 rather than on the decimal
// text that defines the rounding: it must give the very double that the text gives,
// bit for bit, on ties, near-ties, signed zeros, tiny, huge and random values.
#include "credit.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double infini = std::numeric_limits<double>::infinity();

// The definition: the fixed form with two decimals (rounded on the exact value,
// ties to even) read back as the nearest double.
double arrondi_par_le_texte(double valeur)
{
    if (!std::isfinite(valeur))
        return valeur;
    char texte[330];
    const auto ecrit
        = std::to_chars(texte, texte + sizeof texte, valeur, std::chars_format::fixed, 2);
    double arrondi = valeur;
    std::from_chars(texte, ecrit.ptr, arrondi, std::chars_format::fixed);
    return arrondi;
}

std::uint64_t bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

// Counts the values on which the two differ and reports the first few.
class Comparaison
{
public:
    void verifier(double valeur)
    {
        ++essais;
        const double attendu = arrondi_par_le_texte(valeur);
        const double obtenu = arrondir_centimes(valeur);
        const bool egaux = std::isnan(attendu) ? std::isnan(obtenu) : bits(attendu) == bits(obtenu);
        if (!egaux && ++ecarts <= 10) {
            ADD_FAILURE() << std::hexfloat << "valeur " << valeur << ": attendu " << attendu
                          << ", obtenu " << obtenu;
        }
    }

    void verifier_voisins(double valeur, int pas)
    {
        double bas = valeur;
        double haut = valeur;
        verifier(valeur);
        for (int i = 0; i < pas; ++i) {
            bas = std::nextafter(bas, -infini);
            haut = std::nextafter(haut, infini);
            verifier(bas);
            verifier(haut);
        }
    }

    ~Comparaison()
    {
        EXPECT_EQ(ecarts, 0u) << "on " << essais << " values";
        EXPECT_GT(essais, 0u);
    }

private:
    std::uint64_t essais = 0;
    std::uint64_t ecarts = 0;
};

TEST(ArrondiCentimesRapide, CasParticuliers)
{
    const double limite = 1e13;
    const double cas[] = {0.0,
                          -0.0,
                          0.001,
                          -0.001,
                          0.004999999999999999,
                          -0.004999999999999999,
                          0.005,
                          -0.005,
                          0.015,
                          0.025,
                          0.125,
                          -0.125,
                          0.375,
                          -0.375,
                          0.625,
                          0.875,
                          1.005,
                          1.125,
                          2.5,
                          2.675,
                          -2.675,
                          1.115,
                          1449.8993,
                          249279.27,
                          347975.83,
                          0.5e-2,
                          1.0 / 3,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(),
                          -std::numeric_limits<double>::min(),
                          1e-300,
                          limite,
                          -limite,
                          std::nextafter(limite, 0.0),
                          std::nextafter(-limite, 0.0),
                          0x1p51 / 100,
                          0x1p52 / 100,
                          0x1p53 / 100,
                          1e15,
                          1e16,
                          1e300,
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(),
                          infini,
                          -infini,
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};
    Comparaison comparaison;
    for (double valeur : cas) {
        SCOPED_TRACE(valeur);
        comparaison.verifier_voisins(valeur, 3);
    }
}

// The only decimal ties of a double to cents are the odd multiples of 1/8
// (x = (2n + 1) / 200 is a binary fraction only when 25 divides 2n + 1).
TEST(ArrondiCentimesRapide, EgalitesExactes)
{
    Comparaison comparaison;
    for (std::int64_t k = -(1 << 21) + 1; k < (1 << 21); k += 2)
        comparaison.verifier(static_cast<double>(k) / 8);

    std::mt19937_64 generateur(1);
    std::uniform_int_distribution<std::int64_t> impair(-40'000'000'000'000, 40'000'000'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        comparaison.verifier(static_cast<double>(impair(generateur) | 1) / 8);
}

// Doubles nearest to a half cent or to a cent, and a few units of the last place
// on either side: where an inexact product by 100 could tip the wrong way.
TEST(ArrondiCentimesRapide, PresDesDemiCentimes)
{
    Comparaison comparaison;
    for (std::int64_t n = -300'000; n <= 300'000; ++n) {
        comparaison.verifier_voisins(static_cast<double>(2 * n + 1) / 200, 2);
        comparaison.verifier_voisins(static_cast<double>(n) / 100, 1);
    }

    std::mt19937_64 generateur(2);
    std::uniform_int_distribution<std::int64_t> centimes(-1'000'000'000'000'000,
                                                         1'000'000'000'000'000);
    for (int i = 0; i < 300'000; ++i) {
        const std::int64_t n = centimes(generateur);
        comparaison.verifier_voisins((static_cast<double>(n) + 0.5) / 100, 2);
        comparaison.verifier_voisins(static_cast<double>(n) / 100, 1);
    }
}

TEST(ArrondiCentimesRapide, ValeursAuHasard)
{
    Comparaison comparaison;
    std::mt19937_64 generateur(3);

    // Every bit pattern: all exponents, subnormals, infinities and NaNs.
    for (int i = 0; i < 2'000'000; ++i)
        comparaison.verifier(std::bit_cast<double>(generateur()));

    // Amounts of a loan, and magnitudes spread evenly from 10^-5 to 10^14.
    std::uniform_real_distribution<double> montant(-1e6, 1e6);
    std::uniform_real_distribution<double> exposant(-5, 14);
    for (int i = 0; i < 2'000'000; ++i) {
        comparaison.verifier(montant(generateur));
        const double grandeur = std::pow(10.0, exposant(generateur));
        comparaison.verifier(generateur() % 2 == 0 ? grandeur : -grandeur);
    }
}

}  // namespace
