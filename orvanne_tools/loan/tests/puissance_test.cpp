// The power of the loan calculations: the double-double power is the exact
// power rounded once, where the C library of Windows is off by several units in
// the last place, and puissance takes it on Windows.
#include "puissance.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct Cas
{
    double base;
    int exposant;
    double exacte;  // the exact power rounded to the nearest double
};

// Exact values from rational arithmetic. Bases 1 + r of yearly rates of 3.5,
// 3.2, 4, 0.05, 20, 1.06, 3.52, 4.83, -1, -30 and 7000 %; the last four rows
// are powers that glibc's pow rounds the other way (its worst case is 0.52
// units in the last place).
constexpr Cas CAS[] = {
    {1.0029166666666667, 240, 2.0117020349080104},
    {1.0026666666666666, 240, 1.8948661080887994},
    {1.0029166666666667, 300, 2.395822112845865},
    {1.0033333333333334, 240, 2.2225820869664306},
    {1.0000416666666667, 360, 1.0151127474017658},
    {1.0166666666666666, 360, 383.96396323270767},
    {1.0008833333333333, 192, 1.1847421280143415},
    {1.0029333333333332, 300, 2.4077961095886113},
    {1.004025, 300, 3.3370140408273214},
    {0.9991666666666666, 240, 0.8186624904332117},
    {0.975, -66, 5.317351425121578},
    {6.833333333333333, 360, 2.9358798686337714e+300},
    {-1.5, 7, -17.0859375},
    {-1.5, 8, 25.62890625},
    {1.0000000000000002, 1000000, 1.0000000002220446},
    {0.975, -495, 277150.22099272144},
    {0.9750083333333334, 234, 0.0026788516184488064},
    {0.975025, -366, 10476.953585170108},
};

bool memes_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

TEST(puissance_double_double, exact_power_rounded_once)
{
    for (const Cas &c : CAS) {
        SCOPED_TRACE(testing::Message() << c.base << " ^ " << c.exposant);
        EXPECT_TRUE(memes_bits(puissance_double_double(c.base, c.exposant), c.exacte))
            << puissance_double_double(c.base, c.exposant);
    }
}

TEST(puissance_double_double, leaves_to_pow_what_it_cannot_round_once)
{
    constexpr double INF = std::numeric_limits<double>::infinity();
    // Infinite, NaN or zero bases, subnormal results and overflows.
    for (const auto &[base, exposant] : {std::pair {INF, 2}, {-INF, 3},
                                         {std::numeric_limits<double>::quiet_NaN(), 1},
                                         {0.0, 240}, {-0.0, -240}, {2.0, -1073},
                                         {7.25, 360}, {0.5, 1075}}) {
        SCOPED_TRACE(testing::Message() << base << " ^ " << exposant);
        EXPECT_TRUE(std::isnan(puissance_double_double(base, exposant)));
    }
}

// Whatever the system, puissance gives pow's special values: the calculations'
// failures (an infinite factor from a finite base) depend on them.
TEST(puissance, special_values)
{
    constexpr double INF = std::numeric_limits<double>::infinity();
    EXPECT_EQ(puissance(0.0, -240.0), INF);
    EXPECT_EQ(puissance(0.0, 240.0), 0.0);
    EXPECT_EQ(puissance(-1.0, 240.0), 1.0);
    EXPECT_EQ(puissance(-1.0, 241.0), -1.0);
    EXPECT_EQ(puissance(7.25, 360.0), INF);
    EXPECT_EQ(puissance(2.0, -1073.0), 1e-323);
    EXPECT_TRUE(std::isnan(puissance(std::numeric_limits<double>::quiet_NaN(), 2.0)));
    EXPECT_EQ(puissance(1.5, 0.0), 1.0);
}

#ifdef _WIN32
// Windows' own pow is not used where the double-double power applies.
TEST(puissance, windows_takes_the_double_double_power)
{
    for (const Cas &c : CAS) {
        SCOPED_TRACE(testing::Message() << c.base << " ^ " << c.exposant);
        EXPECT_TRUE(memes_bits(puissance(c.base, c.exposant), c.exacte));
    }
}
#endif
