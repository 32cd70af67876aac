// The decimal reader under every number reading: its grammar, its rounding and the
// values beyond the doubles. The readings' own tests only cover their cleaning.
#include "decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

using Lecture = std::variant<double, RefusDecimal>;

struct Cas
{
    std::string_view texte;
    Lecture attendu;
};

// Same value and same sign of zero, or the same reason.
void verifier(std::string_view texte, const Lecture &attendu)
{
    SCOPED_TRACE(testing::Message() << '"' << texte << '"');
    const Lecture lu = lire_decimal(texte);
    ASSERT_EQ(lu.index(), attendu.index());
    if (const double *valeur = std::get_if<double>(&attendu)) {
        EXPECT_EQ(std::get<double>(lu), *valeur);
        EXPECT_EQ(std::signbit(std::get<double>(lu)), std::signbit(*valeur));
    } else {
        EXPECT_EQ(std::get<RefusDecimal>(lu), std::get<RefusDecimal>(attendu));
    }
}

template <std::size_t N> void verifier(const Cas (&cas)[N])
{
    for (const Cas &c : cas)
        verifier(c.texte, c.attendu);
}

TEST(lire_decimal, nombres)
{
    const Cas cas[] = {
        // texte          attendu
        {"250000", 250000.0},
        {"250000.50", 250000.5},
        {"3.5", 3.5},
        {"5.", 5.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+5", 5.0},
        {"-5", -5.0},
        {"00012", 12.0},
        {"1e3", 1000.0},
        {"1E+05", 100000.0},
        {"2.5e-1", 0.25},
        {"1.e2", 100.0},
        {"+.5E1", 5.0},
        {"0.1", 0.1},  // nearest double, as the compiler reads it
        {"0", 0.0},
        {"+0", 0.0},
        {"-0", -0.0},
        {"-0.0", -0.0},
    };
    verifier(cas);
}

TEST(lire_decimal, refus_et_raison)
{
    constexpr RefusDecimal SANS_CHIFFRE = RefusDecimal::sans_chiffre;
    constexpr RefusDecimal EXPOSANT = RefusDecimal::exposant_sans_chiffre;
    constexpr RefusDecimal EN_TROP = RefusDecimal::caractere_en_trop;
    const Cas cas[] = {
        {"", SANS_CHIFFRE},
        {".", SANS_CHIFFRE},
        {"-", SANS_CHIFFRE},
        {"+", SANS_CHIFFRE},
        {"--5", SANS_CHIFFRE},
        {"+-5", SANS_CHIFFRE},
        {"e5", SANS_CHIFFRE},
        {".e5", SANS_CHIFFRE},
        {"abc", SANS_CHIFFRE},
        {"inf", SANS_CHIFFRE},
        {"-inf", SANS_CHIFFRE},
        {"Infinity", SANS_CHIFFRE},
        {"-infinity", SANS_CHIFFRE},
        {"nan", SANS_CHIFFRE},
        {"NaN", SANS_CHIFFRE},
        {" 5", SANS_CHIFFRE},  // white space is the readings' business
        {"\t5", SANS_CHIFFRE},
        {"\xC2\xA0"
         "5",
         SANS_CHIFFRE},  // no-break space
        {"\xD9\xA5", SANS_CHIFFRE},  // ARABIC-INDIC DIGIT FIVE
        {"\xEF\xBC\x95", SANS_CHIFFRE},  // FULLWIDTH DIGIT FIVE
        {"1e", EXPOSANT},
        {"1e+", EXPOSANT},
        {"1E-", EXPOSANT},
        {"1ex", EXPOSANT},
        {"5-", EN_TROP},
        {"1.2.3", EN_TROP},
        {"1e5.5", EN_TROP},
        {"1e5e5", EN_TROP},
        {"5 ", EN_TROP},
        {"1 000", EN_TROP},
        {"3. 5", EN_TROP},
        {"1\t0", EN_TROP},
        {"5\n", EN_TROP},
        {"5\xE2\x80\xAF", EN_TROP},  // narrow no-break space after
        {"3,5", EN_TROP},
        {"1_000", EN_TROP},
        {"0x10", EN_TROP},
        {"0X1p3", EN_TROP},
        {"12€", EN_TROP},
        {"3.5%", EN_TROP},
        {std::string_view("5\0", 2), EN_TROP},
    };
    verifier(cas);
}

TEST(lire_decimal, au_bord_et_hors_des_doubles)
{
    const Cas cas[] = {
        // the largest double and the subnormals themselves
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1e-310", 1e-310},  // subnormal: not out of range
        {"3e-324", std::numeric_limits<double>::denorm_min()},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"0.000001e309", 1e303},
        {"123456789012345678901234567890e-330", 123456789012345678901234567890e-330},
        // beyond the largest double: the infinity of the sign
        {"1e400", INF},
        {"-1e400", -INF},
        {"+1e400", INF},
        {"1.7976931348623159e308", INF},  // rounds up past the largest double
        {"1e99999999999999999999999", INF},
        {"1e99999999999999999999999999", INF},
        {"0.00000000000000000000000000001e340", INF},
        // below half the smallest subnormal: the zero of the sign
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2e-324", 0.0},
        {"-2e-324", -0.0},
        {"1000000000000000000000e-345", 0.0},
        {"100000000000000000000e-20000000000000000000000", 0.0},
        {"-1e-99999999999999999999999999", -0.0},
        {"-0.0000000000000000000000001e-99999999999999999999999", -0.0},
        // zero with any exponent is plain zero
        {"0e99999", 0.0},
        {"0e99999999999999999999999", 0.0},
        {"-0.000e-99999", -0.0},
    };
    verifier(cas);
}

TEST(lire_decimal, texte_tres_long)
{
    // 100 000 digits: from_chars and the exponent both stay exact.
    const std::string grand = "1" + std::string(100'000, '0');
    verifier(grand, INF);
    verifier("0." + std::string(100'000, '0') + "1", 0.0);
    verifier(grand + "e-100000", 1.0);
}

}  // namespace
