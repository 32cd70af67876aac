// The readings of the comparison table's cells. Built without Qt.
#include "lecture_scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr double infini = std::numeric_limits<double>::infinity();
constexpr std::optional<double> refuse = std::nullopt;

// Compares optional doubles bit for bit in effect: same value and same sign of zero.
void attendre(std::optional<double> lu, std::optional<double> attendu)
{
    ASSERT_EQ(lu.has_value(), attendu.has_value());
    if (attendu) {
        EXPECT_EQ(*lu, *attendu);
        EXPECT_EQ(std::signbit(*lu), std::signbit(*attendu));
    }
}

struct CasNombre
{
    std::string_view texte;
    std::optional<double> attendu;
};

// The grammar, rounding and range are the decimal reader's (decimal_test.cpp); here,
// what the strict reading adds: ASCII white space around the number, and nothing
// else, is skipped.
TEST(lire_nombre_strict, blancs_autour_seulement)
{
    const CasNombre cas[] = {
        // texte                 attendu
        {"250000.50", 250000.5},
        {"-0", -0.0},
        {"1e400", infini},
        {"-1e-400", -0.0},
        {" \t3.5\r\n", 3.5},  // white space around is allowed
        {"\v\f7\v", 7.0},
        {"", refuse},
        {"   ", refuse},
        {" \t.\n", refuse},
        {"1e", refuse},
        {"1.2.3", refuse},
        {"inf", refuse},
        {"1 000", refuse},  // white space inside
        {"3. 5", refuse},
        {"1\t0", refuse},
        {"- 5", refuse},
        {"3,5", refuse},  // the comma is the cleaning's business
        {"\xC2\xA0"
         "5",
         refuse},  // no-break space is not white space
        {"5\xE2\x80\xAF", refuse},  // narrow no-break space after
        {std::string_view("5\0", 2), refuse},
    };
    for (const CasNombre &c : cas) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << '"');
        attendre(lire_nombre_strict(c.texte), c.attendu);
    }
}

struct CasEntier
{
    std::string_view texte;
    std::optional<int> attendu;
};

TEST(lire_entier, grammaire)
{
    const CasEntier cas[] = {
        {"20", 20},
        {"020", 20},
        {"+20", 20},
        {"-5", -5},
        {"0", 0},
        {"-0", 0},
        {"00000000000000000000000000000007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {" 20", std::nullopt},
        {"20 ", std::nullopt},
        {"20.5", std::nullopt},
        {"20.", std::nullopt},
        {"2e1", std::nullopt},
        {"20ans", std::nullopt},
        {"1_000", std::nullopt},
        {"0x10", std::nullopt},
        {"\xD9\xA2\xD9\xA0", std::nullopt},  // ARABIC-INDIC "20"
    };
    for (const CasEntier &c : cas) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << '"');
        EXPECT_EQ(lire_entier(c.texte), c.attendu);
    }
}

TEST(premier_mot, coupe_aux_blancs_ascii)
{
    struct Cas
    {
        std::string_view texte;
        std::optional<std::string_view> attendu;
    };
    const Cas cas[] = {
        {"20 ans", "20"},
        {"  20   ans  ", "20"},
        {"\t20\tans", "20"},
        {"\n\r20\v\f", "20"},
        {"20", "20"},
        {"20ans", "20ans"},
        {"20\xC2\xA0"
         "ans",
         "20\xC2\xA0"
         "ans"},  // a no-break space does not cut
        {"", std::nullopt},
        {" \t\n", std::nullopt},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << '"');
        EXPECT_EQ(premier_mot(c.texte), c.attendu);
    }
}

TEST(nettoyage, montant_et_taux)
{
    EXPECT_EQ(nettoyer_montant("250 000 €"), "250000");
    EXPECT_EQ(nettoyer_montant("€ 2,5 0,0.5 €€"), "2500.5");
    EXPECT_EQ(nettoyer_montant("\t1\xC2\xA0"
                               "0"),
              "\t1\xC2\xA0"
              "0");  // only U+0020 goes
    EXPECT_EQ(nettoyer_montant("\xE2\x82"), "\xE2\x82");  // a cut euro sign stays
    EXPECT_EQ(nettoyer_taux("3,5 %"), "3.5 ");
    EXPECT_EQ(nettoyer_taux("%3,,5%%"), "3..5");
    EXPECT_EQ(nettoyer_taux("250 000 €"), "250 000 €");
}

TEST(lire_montant_scenario, cellules)
{
    const CasNombre cas[] = {
        {"250 000 €", 250000.0},
        {"250,000 €", 250000.0},
        {"250000.50", 250000.5},
        {"1,5", 15.0},  // the comma is deleted, not a decimal point
        {"1,234.5", 1234.5},
        {"€250000", 250000.0},
        {"0", 0.0},
        {"-250 000 €", -250000.0},
        {"\t250000\t", 250000.0},
        {"1e400 €", infini},
        {"", refuse},
        {"€", refuse},
        {"1.234,5", 1.2345},  // the comma goes, the point stays
        {"250\t000", refuse},
        {"250\xC2\xA0"
         "000 €",
         refuse},  // no-break space
        {"250 000 EUR", refuse},
        {"inf €", refuse},
        {"1_000", refuse},
    };
    for (const CasNombre &c : cas) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << '"');
        attendre(lire_montant_scenario(c.texte), c.attendu);
    }
}

TEST(lire_taux_scenario, cellules)
{
    const CasNombre cas[] = {
        {"3.5%", 3.5},    {"3,5%", 3.5},      {"3,5 %", 3.5}, {"3,2 %", 3.2},
        {" 3.5 % ", 3.5}, {"0%", 0.0},        {"-0%", -0.0},  {"-1200", -1200.0},
        {"3.5", 3.5},     {"3, 5%", refuse},  // spaces are not deleted here
        {"3 .5", refuse}, {"3,5,0", refuse},  {"%", refuse},  {"", refuse},
        {"nan%", refuse}, {"1e400%", infini},
    };
    for (const CasNombre &c : cas) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << '"');
        attendre(lire_taux_scenario(c.texte), c.attendu);
    }
}

TEST(lire_duree_mois, premier_mot_en_annees)
{
    constexpr int annees_max = std::numeric_limits<int>::max() / 12;  // 178956970
    const CasEntier cas[] = {
        {"20 ans", 240},
        {"25", 300},
        {"020 ans", 240},
        {"+20 ans", 240},
        {"0 ans", 0},
        {"-5 ans", -60},
        {"  20\tans", 240},
        {"20\nans", 240},
        {"10000 ans", 120000},
        {"20 ans et 6 mois", 240},
        {"178956970 ans", annees_max * 12},
        {"-178956970 ans", -annees_max * 12},
        {"178956971 ans", std::nullopt},  // the months would not fit an int
        {"-178956971 ans", std::nullopt},
        {"2147483647 ans", std::nullopt},
        {"99999999999999999999 ans", std::nullopt},
        {"20ans", std::nullopt},
        {"20.5 ans", std::nullopt},
        {"vingt ans", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"20\xC2\xA0"
         "ans",
         std::nullopt},  // no-break space is not white space
        {"\xD9\xA2\xD9\xA0 ans", std::nullopt},
        {"\xEF\xBC\x92\xEF\xBC\x90 ans", std::nullopt},  // fullwidth "20"
    };
    for (const CasEntier &c : cas) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << '"');
        EXPECT_EQ(lire_duree_mois(c.texte), c.attendu);
    }
}

}  // namespace
