// The one form of a write failure's description, shared by the writers of each
// system: "{path}: {text}", then " ({explanation})" when there is one.
#pragma once

#include "file_writer.h"

#include <string>
#include <string_view>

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
