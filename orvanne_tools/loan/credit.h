// Loan arithmetic of a fixed-rate, constant-payment loan. No Qt, no text, no state.
//
// Units: amounts in euros (double), rates in percent a year (3.5 means 3.5 %),
// durations in whole months. Every formula is evaluated in IEEE double precision
// in the order documented in credit.cpp; a regrouped formula changes last bits,
// and the exported schedule writes every double exactly.
//
// Failure: each operation returns std::nullopt on a calculation failure, and only
// then. A failure is a division by zero (either sign, any dividend), or a
// compounding factor (1 + r)^n that is infinite although its base is finite.
// All other arithmetic follows IEEE rules: overflow gives an infinity, NaN spreads.
// No argument is validated. None of these functions throws.
#pragma once

#include "arithmetique_double.h"

#include <optional>
#include <vector>

inline constexpr int MOIS_PAR_AN = 12;

// The recommended ceiling of the debt ratio, in percent of the net monthly income.
// The borrowing capacity is the loan whose payment takes this share of what the
// income leaves after the charges.
inline constexpr double TAUX_ENDETTEMENT_MAX = 35;

// Remaining capital after one month. In a month in which the running balance fell
// below zero the schedule records the integer zero instead of a double; the export
// writes it "0", while a double that merely rounded to zero is written "0.0".
struct CapitalRestant
{
    double montant = 0.0;     // rounded to cents; 0.0 when est_zero_entier
    bool est_zero_entier = false;

    static constexpr CapitalRestant zero_entier() { return {0.0, true}; }
    friend bool operator==(const CapitalRestant &, const CapitalRestant &) = default;
};

// One month of the schedule. Amounts are rounded to cents (ties to even).
struct AmortizationRow
{
    int mois = 0;             // 1 .. duree_mois
    double mensualite = 0.0;  // the same in every row; the last month is not adjusted
    double capital = 0.0;     // payment minus interest
    double interets = 0.0;
    CapitalRestant capital_restant;

    friend bool operator==(const AmortizationRow &, const AmortizationRow &) = default;
};

// The record of one complete simulation. Its own amounts are not rounded.
struct SimulationResult
{
    double montant = 0.0;
    double taux = 0.0;               // taux_annuel as passed
    int duree_mois = 0;
    double mensualite = 0.0;
    double cout_total = 0.0;         // mensualite * duree_mois
    double cout_interets = 0.0;      // cout_total - montant
    double taux_endettement = 0.0;   // percent of revenus; exactly 0 unless revenus > 0
    std::vector<AmortizationRow> tableau_amortissement;

    friend bool operator==(const SimulationResult &, const SimulationResult &) = default;
};

// Rounds to the nearest cent judged on the exact value of the double, ties to
// even; returns the double nearest to that decimal. Infinities and NaN pass
// unchanged; the sign of a negative value that rounds to zero is kept (-0.0).
[[nodiscard]] double arrondir_centimes(double valeur);

// Monthly payment, not rounded. A zero rate (0 or -0) gives montant / duree_mois.
[[nodiscard]] std::optional<double> calculer_mensualite(double montant, double taux_annuel,
                                                        int duree_mois);

// Largest amount whose payment is (revenus - charges) * (taux_endettement_max / 100).
// Not clamped: charges above the income give a negative capacity.
[[nodiscard]] std::optional<double>
calculer_capacite_emprunt(double revenus, double charges, double taux_annuel, int duree_mois,
                          double taux_endettement_max = TAUX_ENDETTEMENT_MAX);

// The schedule, one row a month; empty when duree_mois is below 1 (and the
// payment does not fail). Never a partial schedule.
[[nodiscard]] std::optional<std::vector<AmortizationRow>>
generer_tableau_amortissement(double montant, double taux_annuel, int duree_mois);

// The complete simulation record.
[[nodiscard]] std::optional<SimulationResult> simuler_credit(double montant, double taux_annuel,
                                                             int duree_mois, double revenus = 0);
