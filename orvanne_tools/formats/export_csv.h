// Text of the exported schedule: a semicolon-separated file that a spreadsheet
// opens. No Qt; the caller writes the bytes as they are (UTF-8, no byte-order
// mark). Lines end with the system's text line ending, FIN_DE_LIGNE_CSV.
#pragma once

#include "credit.h"

#include <string>
#include <string_view>
#include <vector>

// The line ending of the file: the system's own, CR LF on Windows and LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view FIN_DE_LIGNE_CSV = "\r\n";
#else
inline constexpr std::string_view FIN_DE_LIGNE_CSV = "\n";
#endif

// First line of the file, without its line ending.
inline constexpr std::string_view ENTETE_CSV = "Mois;Mensualité;Capital;Intérêts;Capital Restant";

// Amount form of a double: the shortest digits that read back as exactly the same
// double (std::to_chars), never grouped, "." as decimal point.
// - 1e-4 <= |v| < 1e16: positional with at least one decimal: "1449.9", "1000.0";
// - zero: "0.0", negative zero "-0.0";
// - from 1e16 up, and non-zero below 1e-4: the digits with "." after the first one
//   when there are several, then "e", the exponent's sign and at least two
//   exponent digits: "1e+16", "2.5e+17", "1e-05";
// - negative values take a leading "-";
// - infinities and not-a-number: "inf", "-inf" and "nan" (whatever the sign of the
//   NaN). Spreadsheets keep these words as text, and std::from_chars, strtod and
//   most languages read them back as the same value.
[[nodiscard]] std::string texte_montant_csv(double valeur);

// Balance field: "0" for the integer zero of the schedule, otherwise the amount form.
[[nodiscard]] std::string texte_capital_restant_csv(const CapitalRestant &capital_restant);

// The whole file: ENTETE_CSV, then one line a month "mois;mensualite;capital;
// interets;capital_restant", every line ended by FIN_DE_LIGNE_CSV, the last one
// included.
[[nodiscard]] std::string texte_csv(const std::vector<AmortizationRow> &tableau);
