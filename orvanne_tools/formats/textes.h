// Number texts of the window: how amounts and ratios are written and how typed
// numbers are read. Pure functions, no Qt, no locale: the decimal point is always
// ".", the units are an ordinary space followed by "€" or "%", and the results are
// the same whatever LC_ALL or LANG the program runs under. UTF-8 throughout.
//
// Writing rounds the exact value of the double to the form's decimals, ties to
// even, writes every integer digit (never an exponent) and keeps the sign of
// negative values and of negative zero ("-0 €"). Non-finite values are written
// as a fixed word followed by the form's unit, never grouped: "infini" for plus
// infinity, "-infini" for minus infinity and "indéfini" for not-a-number, whatever
// its sign ("infini €", "-infini %", "indéfini" for the grouped number text).
// None of these functions throws except on memory exhaustion.
#pragma once

#include <string>
#include <string_view>

// Whole-euro text: 0 decimals, groups of three separated by " ", then " €".
// 347975.83 gives "347 976 €".
[[nodiscard]] std::string texte_euros(double valeur);

// Cent text: 2 decimals, grouped by " ", then " €". 249279.27 gives "249 279.27 €".
[[nodiscard]] std::string texte_centimes(double valeur);

// Comma-grouped euro text: 0 decimals, grouped by ",", then " €". 1449.8993 gives "1,450 €".
[[nodiscard]] std::string texte_euros_virgules(double valeur);

// Ratio text: 1 decimal, no grouping, then " %". 36.2475 gives "36.2 %".
[[nodiscard]] std::string texte_ratio(double valeur);

// Grouped number text: 0 decimals, grouped by " ", no unit. 250000 gives "250 000".
[[nodiscard]] std::string texte_nombre(double valeur);

// Plain text of a number: the shortest decimal that reads back as the same double,
// without grouping, exponent or trailing ".0" ("250000", "3.5"). Used for the first
// text of an input field. Where the shortest form would need an exponent, the zeros
// are written out ("0.0000001" for 1e-7); negative zero gives "-0"; non-finite
// values give the words above, without unit.
[[nodiscard]] std::string texte_simple(double valeur);

// Lenient number reading: removes every U+0020 space, turns every "," into ".",
// then reads [+-]digits[.digits][(e|E)[+-]digits] (at least one mantissa digit)
// correctly rounded. Overflow gives the signed infinity, underflow the signed
// zero, "-0" negative zero. Any other text reads as 0, among them words for
// infinity or not-a-number, "_" between digits, non-ASCII digits and white space
// other than U+0020 anywhere. It never fails.
[[nodiscard]] double lire_nombre(std::string_view texte);
