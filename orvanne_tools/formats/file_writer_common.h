// What the writers of each system share: the form of a failure's description
// and the names of their temporary files.
#pragma once

#include "file_writer.h"

#include <cstdint>
#include <string>
#include <string_view>

// A failure's description: "{path}: {text}", then " ({explanation})" when there
// is one.
inline WriteFailure write_failure(const std::string &path, int error, std::string_view text,
                                  std::string_view explanation = {})
{
    WriteFailure result {error, path + ": "};
    result.description += text;
    if (!explanation.empty()) {
        result.description += " (";
        result.description += explanation;
        result.description += ')';
    }
    return result;
}

// The six random letters that end a temporary file's name, ".name.XXXXXX", in
// the character type of the system's paths.
template <typename Char>
std::basic_string<Char> temporary_suffix(std::uint64_t bits)
{
    static constexpr std::string_view LETTERS
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::basic_string<Char> suffix(6, Char(' '));
    for (Char &c : suffix) {
        c = static_cast<Char>(LETTERS[bits % LETTERS.size()]);
        bits /= LETTERS.size();
    }
    return suffix;
}
