#include "textes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PAS_UN_NOMBRE = std::numeric_limits<double>::quiet_NaN();

// Set by main: whether the locale named by the environment could be adopted.
bool locale_environnement_adoptee = false;

struct CasEcriture
{
    double valeur;
    std::string_view attendu;
};

template <std::size_t N> void verifier(std::string (*forme)(double), const CasEcriture (&cas)[N])
{
    for (const CasEcriture &c : cas) {
        SCOPED_TRACE(testing::Message() << "valeur " << c.valeur);
        EXPECT_EQ(forme(c.valeur), c.attendu);
    }
}

TEST(texte_euros, arrondi_groupes_et_signe)
{
    const CasEcriture cas[] = {
        // valeur            attendu
        {0.0, "0 €"},
        {0.4, "0 €"},
        {0.5, "0 €"},  // tie goes to even
        {1.5, "2 €"},
        {2.5, "2 €"},
        {-0.4, "-0 €"},
        {-0.0, "-0 €"},
        {-1.5e-11, "-0 €"},  // interest cost of a loan at rate 0
        {999.0, "999 €"},
        {999.5, "1 000 €"},  // the carry creates a group
        {1000.0, "1 000 €"},
        {1234.5, "1 234 €"},
        {1235.5, "1 236 €"},
        {1449.8993, "1 450 €"},
        {347975.83, "347 976 €"},
        {-123456.0, "-123 456 €"},  // no separator before the first digit
        {1234567.0, "1 234 567 €"},
        {-1234567.89, "-1 234 568 €"},
        {1e20, "100 000 000 000 000 000 000 €"},
        {0x1p53 + 2, "9 007 199 254 740 994 €"},
    };
    verifier(texte_euros, cas);
}

TEST(texte_euros, le_plus_grand_double_ecrit_tous_ses_chiffres)
{
    const std::string texte = texte_euros(std::numeric_limits<double>::max());
    EXPECT_EQ(texte.substr(0, 24), "179 769 313 486 231 570 ");
    EXPECT_EQ(texte.size(), 309 + 102 + std::string_view(" €").size());
    EXPECT_EQ(texte.find('e'), std::string::npos);
}

TEST(texte_centimes, deux_decimales)
{
    const CasEcriture cas[] = {
        // valeur            attendu
        {0.0, "0.00 €"},
        {-0.0, "-0.00 €"},
        {-0.001, "-0.00 €"},
        {0.125, "0.12 €"},  // exact tie, to even
        {0.375, "0.38 €"},  // exact tie, to even
        {2.675, "2.67 €"},  // the double lies just below 2.675
        {720.73, "720.73 €"},
        {1449.9, "1 449.90 €"},  // trailing zero written, fraction not grouped
        {249279.27, "249 279.27 €"},
        {999.995, "1 000.00 €"},  // the double lies just above 999.995
        {-1234567.891, "-1 234 567.89 €"},
    };
    verifier(texte_centimes, cas);
}

TEST(texte_euros_virgules, virgule_entre_les_groupes)
{
    const CasEcriture cas[] = {
        // valeur            attendu
        {999.0, "999 €"},           {1449.8993, "1,450 €"},        {241396.0757, "241,396 €"},
        {1000000.0, "1,000,000 €"}, {-1234567.89, "-1,234,568 €"}, {-0.4, "-0 €"},
    };
    verifier(texte_euros_virgules, cas);
}

TEST(texte_euros_virgules, ne_differe_du_texte_en_euros_que_par_le_separateur)
{
    for (const double valeur : {0.0, 12.5, 999.5, 1449.8993, -98765432.1, 1e20}) {
        SCOPED_TRACE(valeur);
        std::string texte = texte_euros_virgules(valeur);
        for (char &c : texte) {
            if (c == ',')
                c = ' ';
        }
        EXPECT_EQ(texte, texte_euros(valeur));
    }
}

TEST(texte_ratio, une_decimale_sans_groupes)
{
    const CasEcriture cas[] = {
        // valeur            attendu
        {0.0, "0.0 %"},           {36.2475, "36.2 %"},
        {35.04, "35.0 %"},        {35.05, "35.0 %"},  // the double lies just below 35.05
        {0.05, "0.1 %"},  // the double lies just above 0.05
        {0.25, "0.2 %"},  // exact tie, to even
        {0.35, "0.3 %"},  // the double lies just below 0.35
        {12345.678, "12345.7 %"}, {-0.04, "-0.0 %"},
        {-0.0, "-0.0 %"},         {99.96, "100.0 %"},
    };
    verifier(texte_ratio, cas);
}

TEST(texte_nombre, sans_unite)
{
    const CasEcriture cas[] = {
        // valeur            attendu
        {250000.0, "250 000"}, {3.5, "4"},   {2.5, "2"}, {1234.5, "1 234"},
        {-1234.4, "-1 234"},   {-0.4, "-0"}, {0.0, "0"},
    };
    verifier(texte_nombre, cas);
}

TEST(textes, valeurs_non_finies)
{
    struct Cas
    {
        std::string (*forme)(double);
        double valeur;
        std::string_view attendu;
    };
    const Cas cas[] = {
        // forme                  valeur  attendu
        {texte_euros, INF, "infini €"},
        {texte_euros, -INF, "-infini €"},
        {texte_euros, PAS_UN_NOMBRE, "indéfini €"},
        {texte_euros, -PAS_UN_NOMBRE, "indéfini €"},
        {texte_centimes, INF, "infini €"},
        {texte_centimes, PAS_UN_NOMBRE, "indéfini €"},
        {texte_euros_virgules, -INF, "-infini €"},
        {texte_ratio, INF, "infini %"},
        {texte_ratio, -INF, "-infini %"},
        {texte_ratio, PAS_UN_NOMBRE, "indéfini %"},
        {texte_nombre, INF, "infini"},
        {texte_nombre, -INF, "-infini"},
        {texte_nombre, PAS_UN_NOMBRE, "indéfini"},
        {texte_simple, INF, "infini"},
        {texte_simple, -INF, "-infini"},
        {texte_simple, PAS_UN_NOMBRE, "indéfini"},
    };
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        SCOPED_TRACE(testing::Message() << "cas " << i << ", valeur " << cas[i].valeur);
        EXPECT_EQ(cas[i].forme(cas[i].valeur), cas[i].attendu);
    }
}

TEST(texte_simple, chiffres_les_plus_courts_sans_exposant)
{
    const CasEcriture cas[] = {
        // valeur            attendu
        {250000.0, "250000"},
        {4000.0, "4000"},
        {3.5, "3.5"},
        {0.1, "0.1"},
        {-2.25, "-2.25"},
        {1234567.0, "1234567"},  // never grouped
        {-0.0, "-0"},
        {1e-7, "0.0000001"},
        {1e16, "10000000000000000"},
        {1e20, "100000000000000000000"},
        {1e23, "99999999999999991611392"},  // exact digits, fewer than 1 and 23 zeros
    };
    verifier(texte_simple, cas);
}

TEST(texte_simple, se_relit_en_le_meme_double)
{
    std::mt19937_64 alea(20240517);
    for (int i = 0; i < 20000; ++i) {
        const double valeur = std::bit_cast<double>(alea());
        if (!std::isfinite(valeur))
            continue;
        const std::string texte = texte_simple(valeur);
        SCOPED_TRACE(texte);
        ASSERT_EQ(texte.find_first_of("eE "), std::string::npos);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(lire_nombre(texte)),
                  std::bit_cast<std::uint64_t>(valeur));
    }
}

struct CasLecture
{
    std::string_view texte;
    double attendu;
};

// The grammar, rounding and range are the decimal reader's (decimal_test.cpp); here,
// what the lenient reading adds: spaces dropped, commas read as points, one case of
// each kind going through.
TEST(lire_nombre, textes_lisibles)
{
    const CasLecture cas[] = {
        // texte                 attendu
        {"250000", 250000.0},
        {"250 000", 250000.0},
        {" 250 000 ", 250000.0},
        {"1 2 3", 123.0},
        {"3,5", 3.5},
        {"3.5", 3.5},
        {",5", 0.5},
        {"5,", 5.0},
        {"-5", -5.0},
        {"+5", 5.0},
        {"- 5", -5.0},
        {"1E+05", 100000.0},
        {"2,5e-1", 0.25},
        {"2, 5 e - 1", 0.25},
        {"1 234", 1234.0},
        {"1e400", INF},
        {"-1e400", -INF},
    };
    for (const CasLecture &c : cas) {
        SCOPED_TRACE(c.texte);
        const double lu = lire_nombre(c.texte);
        EXPECT_EQ(lu, c.attendu);
        EXPECT_EQ(std::signbit(lu), std::signbit(c.attendu));
    }
}

TEST(lire_nombre, zeros_signes)
{
    struct Cas
    {
        std::string_view texte;
        bool negatif;
    };
    const Cas cas[] = {
        {"-0", true}, {"-0,0", true}, {"-1e-400", true}, {"-2e-324", true},
        {"0", false}, {"+0", false},  {"1e-400", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        const double lu = lire_nombre(c.texte);
        EXPECT_EQ(lu, 0.0);
        EXPECT_EQ(std::signbit(lu), c.negatif);
        EXPECT_FALSE(lu > 0);
    }
}

TEST(lire_nombre, textes_illisibles_donnent_zero_positif)
{
    constexpr std::string_view illisibles[] = {
        "",
        "   ",
        ".",
        ",",
        "-",
        "1e",
        "1.2.3",
        "abc",
        "12€",
        "250 000 €",
        "3.5%",
        "1,234.5",
        "1.234,5",
        "inf",
        "NaN",
        "1_000",
        "\t5",
        "5\n",
        "\u00a05",  // no-break space
        "1\t000",
        "\uff15",  // FULLWIDTH DIGIT FIVE
        std::string_view("5\0", 2),
    };
    for (const std::string_view texte : illisibles) {
        SCOPED_TRACE(testing::Message() << '"' << texte << '"');
        const double lu = lire_nombre(texte);
        EXPECT_EQ(lu, 0.0);
        EXPECT_FALSE(std::signbit(lu));
    }
}

// Grouped number text read back gives the rounded whole number it shows.
TEST(texte_nombre, relu_donne_le_nombre_entier_arrondi)
{
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    std::mt19937_64 alea(7);
    std::uniform_real_distribution<double> mantisse(1.0, 10.0);
    std::uniform_int_distribution<int> exposant(-3, 22);
    std::bernoulli_distribution negatif(0.3);
    for (int i = 0; i < 5000; ++i) {
        double valeur = mantisse(alea) * std::pow(10.0, exposant(alea));
        if (i % 5 == 0)
            valeur = std::floor(valeur) + 0.5;  // exact ties
        if (negatif(alea))
            valeur = -valeur;
        const std::string texte = texte_nombre(valeur);
        SCOPED_TRACE(testing::Message() << texte << " from " << valeur);
        const double attendu = std::nearbyint(valeur);
        const double lu = lire_nombre(texte);
        ASSERT_EQ(lu, attendu);
        ASSERT_EQ(std::signbit(lu), std::signbit(attendu));
    }
}

// The texts are the same whatever the locale the process runs under.
void verifier_independance_de_la_locale()
{
    EXPECT_EQ(texte_euros(1234567.5), "1 234 568 €");
    EXPECT_EQ(texte_centimes(1449.9), "1 449.90 €");
    EXPECT_EQ(texte_euros_virgules(1449.8993), "1,450 €");
    EXPECT_EQ(texte_ratio(36.2475), "36.2 %");
    EXPECT_EQ(texte_nombre(250000.0), "250 000");
    EXPECT_EQ(texte_simple(3.5), "3.5");
    EXPECT_EQ(lire_nombre("3.5"), 3.5);
    EXPECT_EQ(lire_nombre("3,5"), 3.5);
    EXPECT_EQ(lire_nombre("1 234.5"), 1234.5);
    EXPECT_EQ(lire_nombre("1,234.5"), 0.0);
}

// The French locale by its name on each system. On Windows only the C library
// takes it: MinGW's C++ library knows no locale but "C".
#ifdef _WIN32
constexpr const char *LOCALE_FR = "French_France.1252";
#else
constexpr const char *LOCALE_FR = "fr_FR.UTF-8";
#endif

class LocaleFrancaise : public testing::Test
{
protected:
    void SetUp() override
    {
        ancienne = std::setlocale(LC_ALL, nullptr);
        ancienne_cxx = std::locale();
        if (std::setlocale(LC_ALL, LOCALE_FR) == nullptr) {
            // Skipped, saying why; a failure where every tool is expected
            // (ORVANNE_REQUIRE_ALL=1, as tools/test.sh sets it).
            const char *require_all = std::getenv("ORVANNE_REQUIRE_ALL");
            if (require_all != nullptr && std::string_view(require_all) == "1")
                FAIL() << "locale " << LOCALE_FR << " not installed (ORVANNE_REQUIRE_ALL=1)";
            GTEST_SKIP() << "locale " << LOCALE_FR << " not installed";
        }
#ifndef _WIN32
        std::locale::global(std::locale(LOCALE_FR));
#endif
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, ancienne.c_str());
#ifndef _WIN32
        std::locale::global(ancienne_cxx);  // which also sets the C library's locale
#endif
    }

private:
    std::string ancienne;
    std::locale ancienne_cxx;
};

TEST_F(LocaleFrancaise, memes_textes)
{
    // The locale is in force: the C library would write "1,5".
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    verifier_independance_de_la_locale();
}

// Also run by CTest under LC_ALL=fr_FR.UTF-8: main adopts the environment's locale,
// as Qt does at start-up, so every test of this file runs under it.
TEST(locale_de_l_environnement, memes_textes)
{
    const char *demandee = std::getenv("LC_ALL");
    if (demandee != nullptr && std::string_view(demandee).starts_with("fr_FR")) {
        ASSERT_TRUE(locale_environnement_adoptee)
            << demandee << " is not installed: generate it (locale-gen) to run this test";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    verifier_independance_de_la_locale();
}

}  // namespace

int main(int argc, char **argv)
{
    locale_environnement_adoptee = std::setlocale(LC_ALL, "") != nullptr;
#ifndef _WIN32
    if (locale_environnement_adoptee) {
        try {
            std::locale::global(std::locale(""));
        } catch (const std::runtime_error &) {
            locale_environnement_adoptee = false;
        }
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
