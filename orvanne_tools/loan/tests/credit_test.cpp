/*
 * Compares the loan calculations with reference values fixed to the last bit: payment, borrowing
 * capacity, full simulation, amortization schedule and rounding to cents. In the reference table a
 * number, a schedule row and a calculation failure share one type, Resultat; small helpers pull a
 * field, a row or a row count out of a simulation or schedule and carry a failure through as an
 * empty optional. meme_resultat then compares the two sides and texte prints them when they
 * differ. The later tests cover zero rates, non-finite values and ties, and last the agreement
 * between capacity and payment, which is the one place where a few units in the last place are
 * tolerated.
 */
#include "credit.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using Tableau = std::optional<std::vector<AmortizationRow>>;
using Valeur = std::variant<double, AmortizationRow>;
using Resultat = std::optional<Valeur>;  // none: a calculation failure

constexpr double infini = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, so 0.0 and -0.0 differ; any NaN matches any NaN.
bool meme_double(double a, double b)
{
    // Must come before the comparison of bits: the sign and payload of a NaN depend on the
    // operation and the processor that made it, so two NaNs that are equally right can have
    // different bits.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The est_zero_entier flag counts as much as the amounts: a balance that ended on the integer zero
// does not match one that ended on the double 0.0, even with equal amounts.
bool meme_ligne(const AmortizationRow &a, const AmortizationRow &b)
{
    return a.mois == b.mois && meme_double(a.mensualite, b.mensualite)
        && meme_double(a.capital, b.capital) && meme_double(a.interets, b.interets)
        && meme_double(a.capital_restant.montant, b.capital_restant.montant)
        && a.capital_restant.est_zero_entier == b.capital_restant.est_zero_entier;
}

// Two failures match each other, and a failure matches no value, not even 0.0 or NaN.
bool meme_resultat(const Resultat &a, const Resultat &b)
{
    if (!a || !b)
        return !a && !b;
    // A number and a row are different results. This test also protects the std::get calls on b
    // below, which would throw std::bad_variant_access if b held the other alternative.
    if (a->index() != b->index())
        return false;
    if (const auto *x = std::get_if<double>(&*a))
        return meme_double(*x, std::get<double>(*b));
    return meme_ligne(std::get<AmortizationRow>(*a), std::get<AmortizationRow>(*b));
}

// Shortest round-trip digits: the last bit shows.
std::string texte(double x)
{
    // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so 32
    // are enough and the error code of to_chars is not read. to_chars writes no final zero, hence
    // the string built from the end pointer.
    std::array<char, 32> tampon {};
    const auto fin = std::to_chars(tampon.data(), tampon.data() + tampon.size(), x).ptr;
    return std::string(tampon.data(), fin);
}

std::string texte(const Resultat &r)
{
    if (!r)
        return "échec";
    // Calls the overload for double, an exact match, so there is no recursion.
    if (const auto *x = std::get_if<double>(&*r))
        return texte(*x);
    const auto &l = std::get<AmortizationRow>(*r);
    return "(" + std::to_string(l.mois) + ", " + texte(l.mensualite) + ", " + texte(l.capital)
        + ", " + texte(l.interets) + ", "
        + (l.capital_restant.est_zero_entier ? "zéro entier" : texte(l.capital_restant.montant))
        + ")";
}

// The pointer to member lets one line of the reference table name the field it checks. An empty
// simulation gives an empty optional, which stays empty when converted to Resultat and so reads as
// a calculation failure.
std::optional<double> champ(const std::optional<SimulationResult> &simulation,
                            double SimulationResult::*membre)
{
    if (!simulation)
        return std::nullopt;
    return (*simulation).*membre;
}

Tableau tableau_de(const std::optional<SimulationResult> &simulation)
{
    if (!simulation)
        return std::nullopt;
    return simulation->tableau_amortissement;
}

std::optional<double> lignes(const Tableau &tableau)
{
    if (!tableau)
        return std::nullopt;
    return static_cast<double>(tableau->size());
}

// Months count from 1, so month 240 is index 239. A month outside the schedule makes at() throw
// std::out_of_range, which fails the test instead of reading past the rows; month 0 does too, as
// its index wraps to a huge value.
std::optional<AmortizationRow> ligne(const Tableau &tableau, int mois)
{
    if (!tableau)
        return std::nullopt;
    return tableau->at(static_cast<std::size_t>(mois - 1));
}

// The monthly rate r times a power of two, read through a one-month schedule: the
// interest of the first month is montant * r, and a product this large is a whole
// number that rounding to cents leaves unchanged.
std::optional<double> r_fois_2_100(double taux_annuel)
{
    // Multiplying by a power of two changes only the exponent, so the 53 bits of r survive. At 3.5
    // % the interest is about 2^91.6, where doubles are 2^39 apart: there are no cents left to
    // round.
    const auto tableau = generer_tableau_amortissement(0x1p100, taux_annuel, 1);
    if (!tableau)
        return std::nullopt;
    return tableau->front().interets;
}

// A row whose balance is an ordinary double, including a double that is exactly 0.0.
AmortizationRow rangee(int mois, double mensualite, double capital, double interets, double restant)
{
    return {mois, mensualite, capital, interets, CapitalRestant {restant, false}};
}

// A row whose balance is the integer zero, expected where the computed balance falls below zero.
AmortizationRow rangee_zero_entier(int mois, double mensualite, double capital, double interets)
{
    return {mois, mensualite, capital, interets, CapitalRestant::zero_entier()};
}

}  // namespace

TEST(credit, valeurs_de_reference)
{
    // These results are shared by several lines of the table. The expected costs follow from the
    // unrounded payment: 1449.8992949577294 * 240 = 347975.83 in total, less the 250000 borrowed
    // leaves 97975.83 of interest.
    const auto sim = simuler_credit(250000, 3.5, 240, 4000);
    const auto sim_sans_revenus = simuler_credit(250000, 3.5, 240, 0);
    // The negative duration is computed, not refused: the payment is -720.73, the total cost
    // -720.73 * -240 = 172975.83 and the interest 172975.83 - 250000 = -77024.17.
    const auto sim_negative = simuler_credit(250000, 3.5, -240, 4000);
    const auto tableau_32 = generer_tableau_amortissement(250000, 3.2, 240);
    // The payment is -120000 / 240 = -500. Month 1 leaves -120000 + 500 = -119500, below zero,
    // hence the integer zero; month 2 leaves 0 + 500 = 500, a double again.
    const auto tableau_negatif = generer_tableau_amortissement(-120000, 0, 240);
    using S = SimulationResult;

    // Both sides have the same type, so payments, rows and failures can sit in one table and go
    // through one comparison.
    struct Cas
    {
        const char *quoi;
        Resultat obtenu;
        Resultat attendu;
    };
    // The initializers make the calls, so all results exist before the first comparison, and an
    // exception from ligne would end the test with nothing compared. Extreme rates can be followed
    // by hand: 7500 % gives 1 + r = 7.25, whose 360th power overflows; 7000 % gives 6.83, whose
    // power is finite but so large that q / (q - 1) is 1, leaving 250000 * r = 1458333.33. At
    // -2400 % and 241 months, r = -2 and q = -1, so 250000 * 2 / -2 = -250000.
    const Cas cas[] = {
        // quoi, obtenu, attendu (std::nullopt: calculation failure)
        {"mensualité 250000, 3.5 %, 240 mois", calculer_mensualite(250000, 3.5, 240),
         1449.8992949577294},
        {"mensualité 250000, 3.2 %, 240 mois", calculer_mensualite(250000, 3.2, 240),
         1411.6570743271966},
        {"mensualité 250000, 3.5 %, 300 mois", calculer_mensualite(250000, 3.5, 300),
         1251.5589256487292},
        // The grouping shows in the last bit: ((250000 * r) * q) / (q - 1) gives
        // 1514.9508232485236 and 1849.2198140231444.
        {"mensualité 250000, 4 %, 240 mois", calculer_mensualite(250000, 4, 240),
         1514.9508232485239},
        {"mensualité 250000, 4 %, 180 mois", calculer_mensualite(250000, 4, 180),
         1849.2198140231446},
        {"r à 3.5 %", r_fois_2_100(3.5), 0x1p100 * 0.002916666666666667},
        // (0.05 / 100) / 12; 0.05 / 1200 would give 4.166666666666667e-05.
        {"r à 0.05 %", r_fois_2_100(0.05), 0x1p100 * 4.1666666666666665e-05},
        {"mensualité à taux nul", calculer_mensualite(120000, 0, 240), 500.0},
        {"mensualité à taux -0.0", calculer_mensualite(120000, -0.0, 240), 500.0},

        {"simulation: mensualité", champ(sim, &S::mensualite), 1449.8992949577294},
        {"simulation: coût total", champ(sim, &S::cout_total), 347975.83078985504},
        {"simulation: coût des intérêts", champ(sim, &S::cout_interets), 97975.83078985504},
        {"simulation: taux d'endettement", champ(sim, &S::taux_endettement), 36.247482373943235},
        {"simulation: lignes", lignes(tableau_de(sim)), 240.0},
        {"simulation: mois 1", ligne(tableau_de(sim), 1),
         rangee(1, 1449.9, 720.73, 729.17, 249279.27)},
        {"simulation: mois 2", ligne(tableau_de(sim), 2),
         rangee(2, 1449.9, 722.83, 727.06, 248556.43)},
        // The balance after month 240 is about +1.76e-9: a double, rounded to 0.0.
        {"simulation: mois 240", ligne(tableau_de(sim), 240),
         rangee(240, 1449.9, 1445.68, 4.22, 0.0)},
        {"revenus 0: taux d'endettement", champ(sim_sans_revenus, &S::taux_endettement), 0.0},
        {"revenus 0: coût total", champ(sim_sans_revenus, &S::cout_total), 347975.83078985504},
        {"revenus 0: coût des intérêts", champ(sim_sans_revenus, &S::cout_interets),
         97975.83078985504},
        {"revenus 0: mois 240", ligne(tableau_de(sim_sans_revenus), 240),
         rangee(240, 1449.9, 1445.68, 4.22, 0.0)},
        {"revenus -1: taux d'endettement",
         champ(simuler_credit(250000, 3.5, 240, -1), &S::taux_endettement), 0.0},
        {"revenus NaN: taux d'endettement",
         champ(simuler_credit(250000, 3.5, 240, NaN), &S::taux_endettement), 0.0},

        // The balance after month 240 falls just below zero: the integer zero.
        {"3.2 %: mois 239", ligne(tableau_32, 239), rangee(239, 1411.66, 1404.16, 7.5, 1407.9)},
        {"3.2 %: mois 240", ligne(tableau_32, 240), rangee_zero_entier(240, 1411.66, 1407.9, 3.75)},
        // A negative amount overpays in month 1; month 2 starts again from exact 0.
        {"montant négatif: mois 1", ligne(tableau_negatif, 1),
         rangee_zero_entier(1, -500.0, -500.0, -0.0)},
        {"montant négatif: mois 2", ligne(tableau_negatif, 2),
         rangee(2, -500.0, -500.0, 0.0, 500.0)},

        {"capacité 4000, 3.5 %", calculer_capacite_emprunt(4000, 0, 3.5, 240), 241396.07572552408},
        {"capacité 4000 - 500, 3.5 %", calculer_capacite_emprunt(4000, 500, 3.5, 240),
         211221.56625983355},
        {"capacité 3000 - 4000, 3.5 %", calculer_capacite_emprunt(3000, 4000, 3.5, 240),
         -60349.01893138102},
        // The grouping shows in the last bit: ((1400 * (q - 1)) / r) / q gives
        // 247935.5690310353, (1400 / (r * q)) * (q - 1) gives 189269.0081221569.
        {"capacité 4000, 3.2 %", calculer_capacite_emprunt(4000, 0, 3.2, 240), 247935.56903103532},
        {"capacité 4000, 4 %, 180 mois", calculer_capacite_emprunt(4000, 0, 4, 180),
         189269.00812215687},
        {"capacité à taux nul", calculer_capacite_emprunt(4000, 0, 0, 240), 336000.0},
        {"mensualité max 4000 * 35 %", calculer_capacite_emprunt(4000, 0, 0, 1), 1400.0},
        {"capacité sur 0 mois", calculer_capacite_emprunt(4000, 0, 3.5, 0), 0.0},
        {"capacité sur 0 mois, taux nul", calculer_capacite_emprunt(4000, 0, 0, 0), 0.0},

        {"0 mois: mensualité", calculer_mensualite(250000, 3.5, 0), std::nullopt},
        {"0 mois: mensualité à taux nul", calculer_mensualite(250000, 0, 0), std::nullopt},
        {"0 mois: mensualité à taux -0.0", calculer_mensualite(250000, -0.0, 0), std::nullopt},
        {"0 mois: NaN / 0", calculer_mensualite(NaN, 0, 0), std::nullopt},
        // pow(NaN, 0) is 1, so q - 1 is 0 even for a NaN rate.
        {"0 mois: taux NaN", calculer_mensualite(250000, NaN, 0), std::nullopt},
        {"0 mois: tableau", lignes(generer_tableau_amortissement(250000, 3.5, 0)), std::nullopt},
        {"0 mois: tableau à taux nul", lignes(generer_tableau_amortissement(250000, 0, 0)),
         std::nullopt},
        {"0 mois: simulation", champ(simuler_credit(250000, 3.5, 0, 4000), &S::mensualite),
         std::nullopt},
        {"0 mois: simulation à taux nul", champ(simuler_credit(250000, 0, 0, 4000), &S::mensualite),
         std::nullopt},

        {"-240 mois: mensualité", calculer_mensualite(250000, 3.5, -240), -720.7326282910628},
        {"-240 mois: tableau vide", lignes(generer_tableau_amortissement(250000, 3.5, -240)), 0.0},
        {"-240 mois: lignes de la simulation", lignes(tableau_de(sim_negative)), 0.0},
        {"-240 mois: coût total", champ(sim_negative, &S::cout_total), 172975.83078985507},
        {"-240 mois: coût des intérêts", champ(sim_negative, &S::cout_interets),
         -77024.16921014493},
        {"-240 mois: taux d'endettement", champ(sim_negative, &S::taux_endettement),
         -18.01831570727657},

        // 1 + r rounds to 1: q - 1 is zero, while r * q is not.
        {"1e-14 %: mensualité", calculer_mensualite(250000, 1e-14, 240), std::nullopt},
        {"1e-14 %: tableau", lignes(generer_tableau_amortissement(250000, 1e-14, 240)),
         std::nullopt},
        {"1e-14 %: capacité", calculer_capacite_emprunt(4000, 0, 1e-14, 240), 0.0},
        // Not a zero rate, but r itself comes out as zero.
        {"5e-324 %: capacité", calculer_capacite_emprunt(4000, 0, 5e-324, 240), std::nullopt},

        {"7500 %: mensualité", calculer_mensualite(250000, 7500, 360), std::nullopt},
        {"7500 %: capacité", calculer_capacite_emprunt(4000, 0, 7500, 360), std::nullopt},
        {"7500 %: tableau", lignes(generer_tableau_amortissement(250000, 7500, 360)), std::nullopt},
        {"7500 %: simulation", champ(simuler_credit(250000, 7500, 360, 4000), &S::mensualite),
         std::nullopt},
        {"7000 %: mensualité", calculer_mensualite(250000, 7000, 360), 1458333.3333333333},

        // 1 + r = -1: q is exactly 1 for an even count, -1 for an odd one.
        {"-2400 %, 240 mois", calculer_mensualite(250000, -2400, 240), std::nullopt},
        {"-2400 %, 241 mois", calculer_mensualite(250000, -2400, 241), -250000.0},
        // 1 + r = 0: a negative exponent gives an infinite power, a positive one q = 0.
        {"-1200 %, -240 mois", calculer_mensualite(250000, -1200, -240), std::nullopt},
        {"-1200 %, -240 mois: capacité", calculer_capacite_emprunt(4000, 0, -1200, -240),
         std::nullopt},
        {"-1200 %, 240 mois", calculer_mensualite(250000, -1200, 240), 0.0},
        {"-1200 %, 240 mois: capacité", calculer_capacite_emprunt(4000, 0, -1200, 240),
         std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.quoi);
        // No tolerance, and EXPECT rather than ASSERT: one wrong last bit fails its case, and the
        // remaining cases are still compared.
        EXPECT_TRUE(meme_resultat(c.obtenu, c.attendu))
            << "obtenu " << texte(c.obtenu) << ", attendu " << texte(c.attendu);
    }
}

// Both zeros are a zero rate; -0.0 makes r, and so every interest, negative zero.
// Month 240 ends on an exact double zero, not the integer zero.
TEST(generer_tableau_amortissement, taux_nul)
{
    for (const double taux : {0.0, -0.0}) {
        SCOPED_TRACE(taux);
        // signbit is needed because -0.0 == 0.0 is true, so an ordinary comparison could not tell
        // the two rates apart.
        const double interets = std::signbit(taux) ? -0.0 : 0.0;
        const auto tableau = generer_tableau_amortissement(120000, taux, 240);
        // These two assertions stop the test before the loop dereferences a failed schedule or
        // indexes past a short one.
        ASSERT_TRUE(tableau);
        ASSERT_EQ(tableau->size(), 240u);
        for (int mois = 1; mois <= 240; ++mois) {
            const auto &l = (*tableau)[static_cast<std::size_t>(mois - 1)];
            SCOPED_TRACE(mois);
            // The expected balances are whole numbers that doubles hold exactly: 119500 after
            // month 1, 500 after month 239, 0.0 after month 240. Repeated subtraction therefore
            // has no rounding error to hide behind.
            EXPECT_TRUE(
                meme_ligne(l, rangee(mois, 500.0, 500.0, interets, 120000.0 - 500.0 * mois)))
                << texte(Resultat(l));
        }
    }
}

// Non-finite values go through IEEE arithmetic; only the listed cases fail.
TEST(calculer_mensualite, non_finis)
{
    struct Cas
    {
        double montant, taux_annuel;
        int duree_mois;
        double attendu;
    };
    // An infinite amount stays infinite because it meets only finite positive factors, or a plain
    // division by 240 at a zero rate.
    const Cas cas[] = {
        // montant, taux, mois, attendu
        {NaN, 3.5, 240, NaN},       {250000, NaN, 240, NaN}, {infini, 3.5, 240, infini},
        {250000, infini, 240, NaN},  // infinite base: no failure, inf / inf
        {infini, 0, 240, infini},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message()
                     << c.montant << ", " << c.taux_annuel << ", " << c.duree_mois);
        const auto mensualite = calculer_mensualite(c.montant, c.taux_annuel, c.duree_mois);
        // Separates a NaN result, which is a value, from a calculation failure, which is an empty
        // optional.
        ASSERT_TRUE(mensualite);
        EXPECT_TRUE(meme_double(*mensualite, c.attendu)) << texte(*mensualite);
    }
}

TEST(arrondir_centimes, exact_et_pair)
{
    struct Cas
    {
        double valeur, attendu;
    };
    constexpr double max = std::numeric_limits<double>::max();
    // In the exact ties, 12.5 cents goes to 12 and 37.5 to 38. 1e300 and -max are already whole
    // numbers and must come back unchanged, although -max * 100 would overflow to an infinity.
    const Cas cas[] = {
        // valeur, attendu
        {0.125, 0.12},  // exact tie, even cent
        {0.375, 0.38},  // exact tie, even cent
        {-0.125, -0.12},  // exact tie, even cent
        {2.675, 2.67},  // the double lies just below 2.675
        {0.045, 0.04},  // likewise, though 0.045 * 100 gives exactly 4.5
        {0.005, 0.01},  // the double lies just above 0.005
        {1449.8992949577294, 1449.9},
        {-0.001, -0.0},  // sign kept
        {0.0, 0.0},
        {-0.0, -0.0},
        {5e-324, 0.0},
        {1e300, 1e300},
        {-max, -max},
        {infini, infini},
        {-infini, -infini},
        {NaN, NaN},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(texte(c.valeur));
        const double obtenu = arrondir_centimes(c.valeur);
        EXPECT_TRUE(meme_double(obtenu, c.attendu)) << texte(obtenu);
    }
}

namespace {

// Distance in units in the last place: doubles mapped onto one ordered integer line.
std::uint64_t ulps(double a, double b)
{
    // Read as integers, negative doubles run backwards: a larger magnitude gives a larger integer.
    // Subtracting from the minimum turns them round and joins the two halves at zero: -0.0, whose
    // bits are that minimum, maps to 0 like 0.0, and the negative double nearest to zero maps to
    // -1. A NaN has no meaningful place on this line.
    const auto ordre = [](double x) {
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t x = ordre(a), y = ordre(b);
    // Subtracts as unsigned, larger minus smaller, because the distance between two large doubles
    // of opposite signs does not fit in a signed 64-bit integer.
    return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
                 : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

}  // namespace

// The capacity is the amount whose payment, at the same rate and duration, is the
// largest payment allowed.
TEST(calculer_capacite_emprunt, sa_mensualite_est_la_mensualite_maximale)
{
    struct Budget
    {
        double revenus, charges;
    };
    // The last budget has charges above revenues, so its largest payment is (3000 - 4000) * 0.35 =
    // -350 and the round trip is also checked on negative amounts.
    const Budget budgets[] = {{1500, 0}, {4000, 500}, {9876.54, 1234.5}, {3000, 4000}};
    // Rates below zero and the zero rate, which has its own formula, are included: 4 budgets, 12
    // rates and 8 durations make 384 round trips.
    const double taux[] = {-3, -0.5, 0, 0.1, 0.8, 1.5, 2.35, 3.5, 4.9, 7.25, 10, 15};
    const int durees[] = {12, 60, 120, 180, 240, 300, 360, 480};

    for (const auto &b : budgets) {
        // The largest payment is 35 % of what the charges leave, for instance (4000 - 500) * 0.35
        // = 1225.
        const double mensualite_max = (b.revenus - b.charges) * 0.35;
        for (const double t : taux) {
            for (const int duree : durees) {
                SCOPED_TRACE(testing::Message() << b.revenus << " - " << b.charges << ", " << t
                                                << " %, " << duree << " mois");
                const auto capacite = calculer_capacite_emprunt(b.revenus, b.charges, t, duree);
                ASSERT_TRUE(capacite);
                // Feeds the unrounded capacity back in with the same rate and duration; a capacity
                // rounded to cents would drown the comparison below.
                const auto mensualite = calculer_mensualite(*capacite, t, duree);
                ASSERT_TRUE(mensualite);
                // Exact equality cannot be asked for, as both calculations round at several steps.
                // Eight units are still very tight: near 1400 a unit is 2^-42, so the allowance is
                // about 1.8e-12.
                EXPECT_LE(ulps(*mensualite, mensualite_max), 8u)
                    << texte(*mensualite) << " vs " << texte(mensualite_max);
            }
        }
    }
}
