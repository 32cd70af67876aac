// The text of the exported schedule: the amount form of each double and the file.
#include "export_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

// The system's text line ending, which ends every line of the file.
#ifdef _WIN32
const std::string FIN = "\r\n";
#else
const std::string FIN = "\n";
#endif

// Splits the text at each line ending; the part after the last one comes last.
std::vector<std::string> lignes(const std::string &texte)
{
    std::vector<std::string> resultat;
    std::size_t debut = 0;
    for (std::size_t fin; (fin = texte.find(FIN, debut)) != std::string::npos;
         debut = fin + FIN.size())
        resultat.push_back(texte.substr(debut, fin - debut));
    resultat.push_back(texte.substr(debut));
    return resultat;
}

std::string fichier(double montant, double taux, int duree_mois)
{
    const std::optional<SimulationResult> resultat
        = simuler_credit(montant, taux, duree_mois, 4000);
    return resultat ? texte_csv(resultat->tableau_amortissement) : "<failure>";
}

}  // namespace

TEST(texte_montant_csv, forms)
{
    struct Cas
    {
        double valeur;
        const char *attendu;
    };
    const Cas cas[] = {
        // valeur                  attendu
        {1449.9, "1449.9"},
        {720.73, "720.73"},
        {1000.0, "1000.0"},  // a whole amount keeps ".0"
        {250000.0, "250000.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-4.22, "-4.22"},
        {-208.33, "-208.33"},
        {0.1 + 0.2, "0.30000000000000004"},  // shortest digits that read back exactly
        {2.675, "2.675"},  // not the exact binary value 2.67499999...
        {12345678.9, "12345678.9"},
        {1e-4, "0.0001"},  // lower end of the positional range
        {0.0001234, "0.0001234"},
        {9.999999999999999e-05, "9.999999999999999e-05"},
        {1e-5, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {5e-324, "5e-324"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.8, "1234567890123456.8"},
        {9999999999999998.0, "9999999999999998.0"},  // largest double below 1e16
        {1e16, "1e+16"},  // exponent form from here up
        {-1e16, "-1e+16"},
        {2.5e17, "2.5e+17"},
        {1e22, "1e+22"},
        {1e100, "1e+100"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {INF, "inf"},
        {-INF, "-inf"},
        {NAN_, "nan"},
        {-NAN_, "nan"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(texte_montant_csv(c.valeur), c.attendu);
    }
}

TEST(texte_capital_restant_csv, integer_zero_and_doubles)
{
    EXPECT_EQ(texte_capital_restant_csv(CapitalRestant::zero_entier()), "0");
    EXPECT_EQ(texte_capital_restant_csv({0.0, false}), "0.0");
    EXPECT_EQ(texte_capital_restant_csv({-0.0, false}), "-0.0");
    EXPECT_EQ(texte_capital_restant_csv({249279.27, false}), "249279.27");
}

TEST(texte_csv, header_and_one_line_per_month)
{
    const std::vector<AmortizationRow> tableau = {
        {1, 1000.0, 1e16, -0.0, CapitalRestant::zero_entier()},
        {360, 1449.9, 720.73, INF, {NAN_, false}},
    };
    EXPECT_EQ(texte_csv(tableau),
              "Mois;Mensualit\xC3\xA9;Capital;Int\xC3\xA9r\xC3\xAAts;Capital Restant" + FIN
                  + "1;1000.0;1e+16;-0.0;0" + FIN + "360;1449.9;720.73;inf;nan" + FIN);
    EXPECT_EQ(ENTETE_CSV.size(), 51u);
    EXPECT_EQ(texte_csv({}), std::string(ENTETE_CSV) + FIN);
}

TEST(texte_csv, default_simulation)
{
    const std::string texte = fichier(250000, 3.5, 240);
    const std::vector<std::string> l = lignes(texte);
    ASSERT_EQ(l.size(), 242u);  // 241 lines, each ended by the line ending
    EXPECT_EQ(l[0], ENTETE_CSV);
    EXPECT_EQ(l[1], "1;1449.9;720.73;729.17;249279.27");
    EXPECT_EQ(l[2], "2;1449.9;722.83;727.06;248556.43");
    EXPECT_EQ(l[240], "240;1449.9;1445.68;4.22;0.0");  // residue +1.76e-9, a double
    EXPECT_EQ(l[241], "");
    // CR LF on Windows, LF alone elsewhere, and no other CR or LF: the header
    // line takes 53 bytes on Windows, 52 elsewhere.
    EXPECT_EQ(std::count(texte.begin(), texte.end(), '\n'), 241);
#ifdef _WIN32
    EXPECT_EQ(std::count(texte.begin(), texte.end(), '\r'), 241);
    EXPECT_EQ(texte.find('\n'), 52u);
#else
    EXPECT_EQ(std::count(texte.begin(), texte.end(), '\r'), 0);
    EXPECT_EQ(texte.find('\n'), 51u);
#endif
}

TEST(texte_csv, last_lines)
{
    struct Cas
    {
        double taux;
        const char *premiere;
        const char *derniere;
    };
    const Cas cas[] = {
        // balance below zero in month 240: the integer zero
        {3.2, "1;1411.66;744.99;666.67;249255.01", "240;1411.66;1407.9;3.75;0"},
        {0.0, "1;1041.67;1041.67;0.0;248958.33", "240;1041.67;1041.67;0.0;0.0"},
        // r is negative zero too, so is every month's interest
        {-0.0, "1;1041.67;1041.67;-0.0;248958.33", "240;1041.67;1041.67;-0.0;0.0"},
        {-1.0, "1;940.54;1148.87;-208.33;248851.13", "240;940.54;941.32;-0.78;0.0"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.taux);
        const std::vector<std::string> l = lignes(fichier(250000, c.taux, 240));
        ASSERT_EQ(l.size(), 242u);
        EXPECT_EQ(l[1], c.premiere);
        EXPECT_EQ(l[240], c.derniere);
    }
}

TEST(texte_csv, zero_rate_every_interest_is_zero)
{
    const std::vector<std::string> l = lignes(fichier(250000, 0, 240));
    ASSERT_EQ(l.size(), 242u);
    for (std::size_t i = 1; i <= 240; ++i) {
        SCOPED_TRACE(l[i]);
        EXPECT_NE(l[i].find(";1041.67;1041.67;0.0;"), std::string::npos);
    }
}
