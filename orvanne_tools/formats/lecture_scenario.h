// Readings of the comparison table's cells: an amount, a rate and a duration in
// years, each by rules of its own, stricter than the lenient reading of the input
// fields (textes.h). No Qt, no locale. A reading that refuses its text returns no
// value, and the table then leaves that scenario's row as it was. None of these
// functions throws except on memory exhaustion.
//
// White space means the ASCII white space characters only: space, tab, line feed,
// vertical tab, form feed and carriage return; a no-break space is not white space.
// Digits are ASCII digits only. Words for infinity or not-a-number, hexadecimal
// forms and "_" between digits are refused. Texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Number reading: optional white space, an optional "+" or "-", decimal digits with
// at most one "." and at least one digit ("5", "5.", ".5"), an optional exponent
// ("e" or "E", an optional sign, at least one digit), optional white space.
// The value is the double nearest to the decimal number, ties to even; a magnitude
// beyond the largest double gives the infinity of that sign ("1e400"), one below
// the smallest subnormal the zero of that sign ("-1e-400" gives -0.0).
[[nodiscard]] std::optional<double> lire_nombre_strict(std::string_view texte);

// Integer reading: an optional "+" or "-" followed by at least one decimal digit,
// leading zeros allowed ("020" gives 20); nothing else, not even white space.
// A value outside the range of int is refused.
[[nodiscard]] std::optional<int> lire_entier(std::string_view texte);

// The first word of a text split at runs of white space; no value when the text
// holds nothing but white space.
[[nodiscard]] std::optional<std::string_view> premier_mot(std::string_view texte);

// Deletes every space (U+0020), every "€" and every ",": "250,000 €" gives "250000".
[[nodiscard]] std::string nettoyer_montant(std::string_view texte);

// Deletes every "%" and turns every "," into ".": "3,5 %" gives "3.5 ". Spaces stay.
[[nodiscard]] std::string nettoyer_taux(std::string_view texte);

// An amount cell: nettoyer_montant, then the number reading. "1,5" gives 15.
[[nodiscard]] std::optional<double> lire_montant_scenario(std::string_view texte);

// A rate cell: nettoyer_taux, then the number reading. "3,2 %" gives 3.2.
[[nodiscard]] std::optional<double> lire_taux_scenario(std::string_view texte);

// A duration in years as the first word of the text, returned in months (years × 12):
// "20 ans" gives 240, "-5 ans" gives -60. Refused when there is no word, when the
// first word is not an integer ("20ans", "20.5") or when the months do not fit an int.
[[nodiscard]] std::optional<int> lire_duree_mois(std::string_view texte);
