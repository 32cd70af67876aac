/*
 * Pins the palette's twelve entries in order, key and colour text alike, and checks that looking a
 * colour up by its key works both in constant expressions and at run time.
 */
#include "colors.h"

#include <gtest/gtest.h>

#include <set>

TEST(COLORS, twelve_entries_with_exact_texts)
{
    struct Cas
    {
        std::string_view key;
        std::string_view color;
    };
    constexpr Cas attendus[] = {
        {"primary", "#4F46E5"}, {"primary_dark", "#3730A3"},   {"secondary", "#10B981"},
        {"accent", "#F59E0B"},  {"background", "#F8FAFC"},     {"surface", "#FFFFFF"},
        {"text", "#1E293B"},    {"text_secondary", "#64748B"}, {"border", "#E2E8F0"},
        {"success", "#22C55E"}, {"warning", "#EAB308"},        {"error", "#EF4444"},
    };
    // Stops the test on a different count, so the loop below cannot read past the end of the
    // entries.
    ASSERT_EQ(ColorPalette::entries.size(), std::size(attendus));
    std::set<std::string_view> keys;
    for (std::size_t i = 0; i < std::size(attendus); ++i) {
        SCOPED_TRACE(attendus[i].key);
        EXPECT_EQ(ColorPalette::entries[i].key, attendus[i].key);
        EXPECT_EQ(ColorPalette::entries[i].color, attendus[i].color);
        keys.insert(ColorPalette::entries[i].key);
    }
    // A repeated key would enter the set once and leave fewer than twelve.
    EXPECT_EQ(keys.size(), 12u) << "keys must be unique";
}

TEST(COLORS, lookup_by_key_at_compile_time)
{
    // A failed lookup here stops the build, not just the test.
    static_assert(COLORS["primary"] == "#4F46E5");
    static_assert(COLORS["primary_dark"] == "#3730A3");
    static_assert(COLORS["surface"] == "#FFFFFF");
    EXPECT_EQ(COLORS["error"], "#EF4444");
    EXPECT_EQ(COLORS["text_secondary"], "#64748B");
}
