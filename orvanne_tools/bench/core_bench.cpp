// Cost of the numeric core: the power of the loan formulas, the loan arithmetic,
// 240- and 360-month schedules and simulations, and every number text.
#include "credit.h"
#include "puissance.h"
#include "textes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Loan powers (1 + r)^n: rates of 0 to 15 %, 1 to 480 months.
struct PuissanceDePret
{
    // The monthly growth factor 1 + r, which stays between 1 and 1.0125 for rates of 0 to 15 %.
    double base;
    int exposant;
};

// The fixed seed gives the same 1024 cases on every call, so each function registered below is
// timed on identical input.
std::vector<PuissanceDePret> puissances_de_prets()
{
    std::mt19937_64 generateur(20240932);
    std::uniform_real_distribution<double> taux(0, 15);
    std::uniform_int_distribution<int> mois(1, 480);
    std::vector<PuissanceDePret> puissances(1024);
    // Braced initialisers are evaluated left to right, so the rate is drawn before the duration
    // and the sequence stays reproducible. A rate of 3 gives 1 + 0.03 / 12 = 1.0025.
    for (PuissanceDePret &p : puissances)
        p = {1.0 + (taux(generateur) / 100) / 12, mois(generateur)};
    return puissances;
}

// The power the formulas use, the C library's pow (which they used before on
// Linux), and the two paths of puissance on their own.
void enregistrer_puissances()
{
    struct Puissance
    {
        const char *nom;
        // One plain pointer type for all candidates: lambdas without captures convert to it, and
        // each candidate pays for the same indirect call.
        double (*calculer)(double, int);
    };
    // The last two return an optional; value_or turns an empty result into 0.0, so a case that a
    // path declines still counts as an item.
    const Puissance puissances[] = {
        {"puissance", [](double b, int n) { return puissance(b, n); }},
        {"pow de la bibliothèque C", [](double b, int n) { return std::pow(b, n); }},
        {"puissance_double_double",
         [](double b, int n) { return puissance_double_double(b, n).value_or(0.0); }},
        {"puissance_exacte", [](double b, int n) { return puissance_exacte(b, n).value_or(0.0); }},
    };
    for (const Puissance &p : puissances) {
        // The benchmark runs later, from main, when the local table is gone. The lambda therefore
        // copies the function pointer instead of keeping a reference to p.
        benchmark::RegisterBenchmark(
            (std::string(p.nom) + "/1024 puissances de prêts").c_str(),
            [calculer = p.calculer](benchmark::State &state) {
                // Built before the loop over state, so drawing the cases is not timed.
                const std::vector<PuissanceDePret> cas = puissances_de_prets();
                for (auto _ : state) {
                    // One iteration covers all 1024 cases, so the time shown is for the whole
                    // batch, not for one power.
                    for (const PuissanceDePret &c : cas)
                        benchmark::DoNotOptimize(calculer(c.base, c.exposant));
                }
                // Turns the batch into a rate per power: 1000 iterations count as 1,024,000 items.
                state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cas.size()));
            })
            ->Unit(benchmark::kMicrosecond);
    }
}

void BM_calculer_mensualite(benchmark::State &state)
{
    double montant = 250000;
    for (auto _ : state) {
        // Makes the compiler treat montant as possibly changed, so a call with constant arguments
        // cannot be computed once and moved out of the loop.
        benchmark::DoNotOptimize(montant);
        benchmark::DoNotOptimize(calculer_mensualite(montant, 3.5, 240));
    }
}
BENCHMARK(BM_calculer_mensualite);

void BM_calculer_capacite_emprunt(benchmark::State &state)
{
    double revenus = 4000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(revenus);
        benchmark::DoNotOptimize(calculer_capacite_emprunt(revenus, 500, 3.5, 300));
    }
}
BENCHMARK(BM_calculer_capacite_emprunt);

// The argument is the duration in months.
void BM_generer_tableau_amortissement(benchmark::State &state)
{
    double montant = 250000;
    const auto duree_mois = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(montant);
        // The schedule is built and destroyed inside the loop, so the time includes releasing it.
        auto tableau = generer_tableau_amortissement(montant, 3.5, duree_mois);
        benchmark::DoNotOptimize(tableau);
    }
}
BENCHMARK(BM_generer_tableau_amortissement)->Arg(240)->Arg(360)->Unit(benchmark::kMicrosecond);

void BM_simuler_credit(benchmark::State &state)
{
    double montant = 250000;
    const auto duree_mois = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(montant);
        // As with the schedule, the result lives for one iteration and its destruction is timed.
        auto resultat = simuler_credit(montant, 3.5, duree_mois, 4000);
        benchmark::DoNotOptimize(resultat);
    }
}
BENCHMARK(BM_simuler_credit)->Arg(240)->Arg(360)->Unit(benchmark::kMicrosecond);

// Amounts of the size a schedule rounds: four per month for 360 months.
std::vector<double> montants_a_arrondir()
{
    std::mt19937_64 generateur(20240601);
    std::uniform_real_distribution<double> loi(0, 300000);
    // 4 * 360 = 1440 amounts, the count quoted in the benchmark's name in main; change both
    // together.
    std::vector<double> montants(4 * 360);
    for (double &montant : montants)
        montant = loi(generateur);
    return montants;
}

// The rounding function comes in as an argument, so another one with this signature can be
// registered against the same amounts.
void BM_arrondir_1440(benchmark::State &state, double (*arrondir)(double))
{
    const std::vector<double> montants = montants_a_arrondir();
    for (auto _ : state) {
        for (double montant : montants)
            benchmark::DoNotOptimize(arrondir(montant));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(montants.size()));
}

void BM_texte(benchmark::State &state, std::string (*texte)(double), double valeur)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(valeur);
        benchmark::DoNotOptimize(texte(valeur));
    }
}

void BM_lire_nombre(benchmark::State &state, std::string saisie)
{
    for (auto _ : state) {
        // Letting the address of the characters escape keeps the compiler from treating the text
        // as known in advance.
        benchmark::DoNotOptimize(saisie.data());
        benchmark::DoNotOptimize(lire_nombre(saisie));
    }
}

void enregistrer_textes()
{
    struct Texte
    {
        const char *nom;
        std::string (*texte)(double);
        double valeur;
    };
    const Texte textes[] = {
        {"texte_euros/347975.83", texte_euros, 347975.83},
        {"texte_centimes/249279.27", texte_centimes, 249279.27},
        {"texte_centimes/1122.61", texte_centimes, 1122.61},
        {"texte_euros_virgules/1449.8993", texte_euros_virgules, 1449.8993},
        {"texte_ratio/36.2475", texte_ratio, 36.2475},
        {"texte_nombre/250000", texte_nombre, 250000},
        {"texte_simple/3.5", texte_simple, 3.5},
    };
    // Registration copies the function pointer and the value, so the entries outlive this local
    // table.
    for (const Texte &t : textes)
        benchmark::RegisterBenchmark(t.nom, BM_texte, t.texte, t.valeur);
    // The inputs cover a grouping space, a decimal comma, a mix of both signs of grouping and
    // exponent, and a text with no digit.
    for (const char *saisie : {"250 000", "3,5", "1 234 567.891e2", "abc"})
        benchmark::RegisterBenchmark((std::string("lire_nombre/") + saisie).c_str(), BM_lire_nombre,
                                     std::string(saisie));
}

}  // namespace

int main(int argc, char **argv)
{
    // Registered by hand, like the powers and texts below. All of this must come before
    // RunSpecifiedBenchmarks, which runs only what is registered by then.
    benchmark::RegisterBenchmark("arrondir_centimes/1440 montants", BM_arrondir_1440,
                                 arrondir_centimes)
        ->Unit(benchmark::kMicrosecond);
    enregistrer_puissances();
    enregistrer_textes();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; a leftover argument ends the program with
    // status 1 before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
