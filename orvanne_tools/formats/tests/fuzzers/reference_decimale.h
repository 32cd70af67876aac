// The reference that the fuzz targets hold the program's number readings against,
// written apart from the program's own reader: a regular expression decides whether
// a text is a decimal number, and strtod in the "C" locale gives its value (the
// signed infinity on overflow, the signed zero on underflow). The fuzz targets keep
// the "C" locale, so strtod reads "." as the decimal point.
#pragma once

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

// std::regex recurses once per character: a target passes texts of up to 1000 bytes.
inline std::optional<double> decimal_attendu(const std::string &texte)
{
    static const std::regex nombre(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)",
                                   std::regex::ECMAScript | std::regex::optimize);
    if (!std::regex_match(texte, nombre))
        return std::nullopt;
    return std::strtod(texte.c_str(), nullptr);
}
