// The edge between the program's UTF-8 texts and Qt's strings.
#pragma once

#include <QString>

#include <string_view>

inline QString to_qstring(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
