// The power of the loan calculations: the exact power rounded once, on every
// system. On Linux every expected value is checked against MPFR, the exact
// reference; under Wine, where MPFR is not built, the same table runs with the
// values that the Linux run has checked.
#include "prets_aleatoires.h"
#include "puissance.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#ifdef ORVANNE_MPFR
#include <mpfr.h>
#endif

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

bool memes_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The base of the loan formulas for a yearly rate, in their order.
double base_du_taux(double taux_annuel)
{
    return 1.0 + (taux_annuel / 100) / 12;
}

#ifdef ORVANNE_MPFR
// base^exposant computed by MPFR to 53 bits, rounded once to nearest, ties to
// even: the double itself wherever the result is a normal double.
double puissance_mpfr(double base, int exposant)
{
    mpfr_t b;
    mpfr_t p;
    mpfr_init2(b, 53);
    mpfr_init2(p, 53);
    mpfr_set_d(b, base, MPFR_RNDN);
    mpfr_pow_si(p, b, exposant, MPFR_RNDN);
    const double resultat = mpfr_get_d(p, MPFR_RNDN);
    mpfr_clear(b);
    mpfr_clear(p);
    return resultat;
}
#endif

struct Cas
{
    double base;
    int exposant;
    double exacte;  // the exact power rounded to the nearest double (MPFR)
    bool rapide;    // whether the double-double path decides it
};

// The comments say which C libraries' pow is off, by how many units in the last
// place: glibc 2.36's variant with fused multiply-add (FMA) and the one without
// (sans FMA), and MinGW-w64's. Bases of loans are 1 + r for the yearly rate given.
constexpr Cas CAS[] = {
    // base                  exposant  exacte                   rapide
    {0x1.00bf258bf258cp+0, 240, 0x1.017f73c89cffcp+1, true},    // 3.5 %; MinGW -18
    {0x1.00aec33e1f671p+0, 240, 0x1.e515f1fc8a4a3p+0, true},    // 3.2 %; MinGW -27
    {0x1.00bf258bf258cp+0, 300, 0x1.32aa4c8ada724p+1, true},    // 3.5 %; MinGW -27
    {0x1.00da740da740ep+0, 240, 0x1.1c7d91e0191eap+1, true},    // 4 %; MinGW +15
    {0x1.0002bb0cf87dap+0, 360, 0x1.03de6dd3d7e21p+0, true},    // 0.05 %; MinGW -38
    {0x1.0444444444444p+0, 360, 0x1.7ff6c64b5f06ap+8, true},    // 20 %; MinGW +37
    {0x1.0039e3dfc733cp+0, 192, 0x1.2f4b429603d9dp+0, true},    // 1.06 %; glibc +1, MinGW -5
    {0x1.00c03d2abc249p+0, 300, 0x1.3432a9b50f3f4p+1, true},    // 3.52 %; FMA -1, MinGW +2
    {0x1.0107c84b5dcc6p+0, 300, 0x1.ab2346add2b53p+1, true},    // 4.83 %; glibc +1, MinGW -48
    {0x1.0177bd5f29ea7p+0, 80, 0x1.9473d63f9e0a4p+0, true},     // 6.88 %; glibc -1, MinGW -11
    {0x1.0212d77318fc5p+0, 249, 0x1.dd11570b44406p+2, true},    // 9.72 %; FMA -1, MinGW +22
    {0x1.001179ec9cbd8p+0, 7, 0x1.007a6e88f47d9p+0, true},      // 0.32 %; glibc -1, MinGW +1
    {0x1.000346dc5d639p+0, 456, 0x1.05e758ce91854p+0, true},    // 0.06 %; FMA +1, MinGW -21
    {0x1.00045e7b272f6p+0, 291, 0x1.0503c494c6c8dp+0, true},    // 0.08 %; sans FMA -1, MinGW -40
    {0x1.011eb851eb852p+0, 476, 0x1.ff3da9f4b5ee4p+2, true},    // 5.25 %; MinGW +356
    {0x1.017dbf487fcb9p+0, 476, 0x1.fbf45226b1967p+3, true},    // 6.99 %; MinGW -355
    {0x1.004ebbc13b1d4p+0, 8, 0x1.027885ae26343p+0, true},      // 1.441651926631603 %; glibc -1, MinGW -1
    {0x1.0129a485cd7b9p+0, 16, 0x1.133ffcbeda5ddp+0, true},     // 5.45 %; glibc +1, MinGW +2
    {0x1.ff92c5f92c5f9p-1, 240, 0x1.a327baddbebfdp-1, true},    // -1 %; MinGW -76
    {0x1.f333333333333p-1, -66, 0x1.544f7c5a0f1d7p+2, true},    // -30 %; glibc +1, MinGW +23
    {0x1.f333333333333p-1, -495, 0x1.0ea78e24bea7dp+18, true},  // -30 %; glibc +1, MinGW +135
    {0x1.f3344ad1fcff1p-1, 234, 0x1.5f1f582f245cap-9, true},    // FMA -1, MinGW +51
    {0x1.f3367a0f9096cp-1, -366, 0x1.4767a0f142fc8p+13, true},  // FMA -1, MinGW +175
    {0x1.b555555555555p+2, 360, 0x1.1892245133d5fp+998, true},  // 7000 %; MinGW +54
    // Exact results, and results at or next to a boundary between two doubles,
    // where the double-double path cannot decide:
    {0x1.8p+0, 33, 0x1.3bfefa65abb83p+19, true},                // 3^33 has 53 bits: exact
    {0x1.8p+0, 34, 0x1.d9fe779881944p+19, false},               // 3^34 has 54: a tie, to even; FMA +1
    {-0x1.8p+0, 7, -0x1.116p+4, true},
    {-0x1.8p+0, 8, 0x1.9a1p+4, true},
    {0x1.8000000000001p+0, 2, 0x1.2000000000002p+1, false},     // 2^-104 above a tie
    {0x1.cbb639c98c0b5p+0, 2, 0x1.9cc37a7779e78p+1, false},     // 7 × 2^-106 below a tie
    {0x1.fffffffffffffp-1, -1, 0x1.0000000000001p+0, false},    // 1/(1 - 2^-53), 2^-106 above a tie; glibc -1
    {-0x1.8000000000001p+0, 3, -0x1.b000000000003p+1, true},
    // The ends of the exponents.
    {0x1.0000000000001p+0, 1000000, 0x1.00000000f424p+0, true},
    {0x1.0000000000001p+0, INT_MAX, 0x1.00000800001ffp+0, true},  // MinGW -16
    {0x1.0000000000001p+0, INT_MIN, 0x1.fffff000004p-1, true},    // MinGW -32
    {0x1p-1, -1023, 0x1p+1023, true},
    {0x1.fffffffffffffp+1023, 1, 0x1.fffffffffffffp+1023, true},
    {0x1p-1022, 1, 0x1p-1022, true},
    {0x1.8p-1023, -1, 0x1.5555555555555p+1022, true},          // a subnormal base
    {0x1.0000000000001p+1, 1024, INF, true},                   // overflow
    {-0x1.0000000000001p+1, 1025, -INF, true},
};

}  // namespace

TEST(puissance, cas_difficiles)
{
    for (const Cas &c : CAS) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.base << " ^ " << std::dec << c.exposant);
#ifdef ORVANNE_MPFR
        EXPECT_TRUE(memes_bits(puissance_mpfr(c.base, c.exposant), c.exacte))
            << "MPFR: " << std::hexfloat << puissance_mpfr(c.base, c.exposant);
#endif
        EXPECT_TRUE(memes_bits(puissance(c.base, c.exposant), c.exacte))
            << std::hexfloat << puissance(c.base, c.exposant);
        const std::optional<double> exacte = puissance_exacte(c.base, c.exposant);
        ASSERT_TRUE(exacte.has_value());
        EXPECT_TRUE(memes_bits(*exacte, c.exacte)) << std::hexfloat << *exacte;
        const std::optional<double> rapide = puissance_double_double(c.base, c.exposant);
        EXPECT_EQ(rapide.has_value(), c.rapide);
        if (rapide) {
            EXPECT_TRUE(memes_bits(*rapide, c.exacte)) << std::hexfloat << *rapide;
        }
    }
}

// The ways to the result agree whatever the system: the double-double path and
// the big integers' share no arithmetic, so a fault of the processor's or the
// compiler's floating point shows here too, with or without MPFR.
TEST(puissance, les_deux_chemins_s_accordent_sur_des_prets_au_hasard)
{
    SplitMix64 hasard(20240932);
    int indecis = 0;
    int ecarts = 0;
    for (int i = 0; i < 100'000; ++i) {
        const double base = base_du_taux(hasard.unit() * 15);
        const auto n = static_cast<int>(hasard.between(1, 480));
        const std::optional<double> rapide = puissance_double_double(base, n);
        const std::optional<double> exacte = puissance_exacte(base, n);
        ASSERT_TRUE(exacte.has_value());
        if (!rapide)
            ++indecis;
        else if (!memes_bits(*rapide, *exacte) && ++ecarts <= 10)
            ADD_FAILURE() << std::hexfloat << base << " ^ " << std::dec << n << ": " << std::hexfloat
                          << *rapide << " against " << *exacte;
    }
    EXPECT_EQ(ecarts, 0);
    // The error bound leaves a loan power undecided with a probability near 2^-40:
    // an undecided one here means a bound far looser than it should be.
    EXPECT_EQ(indecis, 0);
}

#ifdef ORVANNE_MPFR
TEST(puissance, prets_au_hasard_contre_mpfr)
{
    SplitMix64 hasard(32);
    int ecarts = 0;
    for (int i = 0; i < 200'000; ++i) {
        const double base = base_du_taux(hasard.unit() * 15);
        const auto n = static_cast<int>(hasard.between(1, 480));
        const double attendu = puissance_mpfr(base, n);
        const double obtenu = puissance(base, n);
        if (!memes_bits(obtenu, attendu) && ++ecarts <= 10)
            ADD_FAILURE() << std::hexfloat << base << " ^ " << std::dec << n << ": " << std::hexfloat
                          << obtenu << " against " << attendu;
    }
    EXPECT_EQ(ecarts, 0);
}

// Any base of either sign, positive and negative exponents, both paths;
// overflows included.
TEST(puissance, puissances_au_hasard_contre_mpfr)
{
    SplitMix64 hasard(1032);
    int verifiees = 0;
    for (int i = 0; i < 30'000; ++i) {
        const double mantisse = 1 + hasard.unit();
        const double base = std::ldexp(hasard.between(0, 1) == 0 ? mantisse : -mantisse,
                                       static_cast<int>(hasard.between(-2, 1)));
        const auto n = static_cast<int>(hasard.between(-1000, 1000));
        const double attendu = puissance_mpfr(base, n);
        SCOPED_TRACE(testing::Message() << std::hexfloat << base << " ^ " << std::dec << n);
        if (std::fabs(attendu) < 0x1p-1022)
            continue;  // left to the C library's pow
        ++verifiees;
        const std::optional<double> exacte = puissance_exacte(base, n);
        ASSERT_TRUE(exacte.has_value());
        ASSERT_TRUE(memes_bits(*exacte, attendu)) << std::hexfloat << *exacte << " against " << attendu;
        if (const std::optional<double> rapide = puissance_double_double(base, n)) {
            ASSERT_TRUE(memes_bits(*rapide, attendu))
                << std::hexfloat << *rapide << " against " << attendu;
        }
        ASSERT_TRUE(memes_bits(puissance(base, n), attendu));
    }
    EXPECT_GT(verifiees, 25'000);
}
#endif

// Below the normal doubles each path gives nothing, so that puissance takes pow;
// above them, an infinity of the result's sign.
TEST(puissance, hors_des_doubles_normaux)
{
    struct Bord
    {
        double base;
        int exposant;
        std::optional<double> attendu;
    };
    const Bord bords[] = {
        {2.0, -1023, std::nullopt},
        {0.5, 1075, std::nullopt},
        {-0x1.8p-1060, 1, std::nullopt},
        {0x1p-1074, 1, std::nullopt},
        {7.25, 360, INF},
        {-7.25, 361, -INF},
        {0x1p-1074, -1, INF},
    };
    for (const Bord &b : bords) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << b.base << " ^ " << std::dec << b.exposant);
        EXPECT_EQ(puissance_double_double(b.base, b.exposant), b.attendu);
        EXPECT_EQ(puissance_exacte(b.base, b.exposant), b.attendu);
    }
}

// Whatever the system, puissance gives pow's special values: the calculations'
// failures (an infinite factor from a finite base) depend on them.
TEST(puissance, valeurs_speciales)
{
    struct Speciale
    {
        double base;
        double exposant;
        double attendu;
    };
    const Speciale speciales[] = {
        // base   exposant  attendu
        {0.0, -240.0, INF},       // a zero base: pow
        {-0.0, -241.0, -INF},
        {0.0, 240.0, 0.0},
        {-1.0, 240.0, 1.0},
        {-1.0, 241.0, -1.0},
        {7.25, 360.0, INF},       // overflow
        {-7.25, 361.0, -INF},
        {2.0, -1073.0, 0x1p-1073},  // below the normal doubles: pow
        {1.5, 0.0, 1.0},
        {NAN_, 0.0, 1.0},         // NaN and infinite bases: pow
        {INF, -2.0, 0.0},
        {-INF, 3.0, -INF},
        {4.0, 0.5, 2.0},          // an exponent that is not an integer: pow
        {-8.0, 1.0 / 3, NAN_},
        {2.0, 0x1p40, INF},       // an integer beyond the int range: pow
        {0.5, -0x1p31, INF},
        {2.0, NAN_, NAN_},
        {1.0, INF, 1.0},
    };
    for (const Speciale &s : speciales) {
        SCOPED_TRACE(testing::Message() << s.base << " ^ " << s.exposant);
        const double obtenu = puissance(s.base, s.exposant);
        if (std::isnan(s.attendu))
            EXPECT_TRUE(std::isnan(obtenu)) << obtenu;
        else
            EXPECT_TRUE(memes_bits(obtenu, s.attendu)) << obtenu;
    }
}
