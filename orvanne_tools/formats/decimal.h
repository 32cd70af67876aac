// The decimal number reader that every number reading of the program wraps: the
// lenient reading of the input fields (textes.h) and the comparison table's strict
// readings (lecture_scenario.h) each clean their text their own way, then hand it
// here. No Qt, no locale, no allocation; nothing throws.
#pragma once

#include <string_view>
#include <variant>

// Why a text is not a decimal number.
enum class RefusDecimal {
    sans_chiffre,           // no mantissa digit: "", "+", ".", "e5"
    exposant_sans_chiffre,  // "e" or "E" not followed by digits: "1e", "1e+"
    caractere_en_trop,      // anything else after the number: "1.2.3", "1 000", " 5", "inf"
};

[[nodiscard]] constexpr bool est_chiffre(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the whole text as [+-]digits[.digits][(e|E)[+-]digits], with at least one
// mantissa digit on either side of the point ("5", "5.", ".5"). Only ASCII digits
// count; white space, words for infinity or not-a-number, hexadecimal forms and "_"
// are refused like any other character.
// The value is the double nearest to the decimal number, ties to even. A magnitude
// beyond the largest double gives the infinity of the text's sign ("1e400"), one
// below half the smallest subnormal the zero of that sign ("-1e-400" gives -0.0);
// "-0" gives negative zero. The exponent may have any number of digits.
[[nodiscard]] std::variant<double, RefusDecimal> lire_decimal(std::string_view texte);
