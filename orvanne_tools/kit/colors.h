// The program's palette: twelve named colours, each "#" and six upper-case hex
// digits. A colour is always named by its key where it is used; the key is fixed
// in the code, so the lookup is resolved at compile time and an unknown key does
// not compile.
#pragma once

#include <array>
#include <string_view>

struct ColorEntry
{
    std::string_view key;
    std::string_view color;
};

class ColorPalette
{
public:
    static constexpr std::array<ColorEntry, 12> entries {{
        {"primary", "#4F46E5"},
        {"primary_dark", "#3730A3"},
        {"secondary", "#10B981"},
        {"accent", "#F59E0B"},
        {"background", "#F8FAFC"},
        {"surface", "#FFFFFF"},
        {"text", "#1E293B"},
        {"text_secondary", "#64748B"},
        {"border", "#E2E8F0"},
        {"success", "#22C55E"},
        {"warning", "#EAB308"},
        {"error", "#EF4444"},
    }};

    consteval std::string_view operator[](std::string_view key) const
    {
        for (const ColorEntry &entry : entries) {
            if (entry.key == key)
                return entry.color;
        }
        throw "unknown colour key";  // not a constant expression: compile error
    }
};

inline constexpr ColorPalette COLORS;
