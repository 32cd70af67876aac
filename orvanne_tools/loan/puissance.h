// The power of the loan calculations, the compounding factor (1 + r)^n: one
// double for each base and exponent, the same on every system.
//
// On Linux it is the C library's pow, which glibc rounds correctly in practice.
// MinGW-w64's pow on Windows is off by several units in the last place for the
// exponents of a loan (17 for 1.0029166666666667^240, enough to change an
// exported schedule); there an integer exponent is computed in double-double
// arithmetic, about 100 bits, and rounded once, which gives glibc's double.
#pragma once

// base^exposant as the C library's pow on two doubles defines it.
[[nodiscard]] double puissance(double base, double exposant);

// base^exposant in double-double arithmetic, rounded once, for a finite non-zero
// base and an integer exponent; NaN where it does not apply (an infinite, NaN
// or zero base, a result beyond the normal doubles), so that the caller falls
// back on pow. Used by puissance on Windows; on Linux its test holds it against
// the C library's pow.
[[nodiscard]] double puissance_double_double(double base, int exposant);
