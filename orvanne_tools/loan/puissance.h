// The power of the loan calculations, the compounding factor (1 + r)^n: one
// double for each base and exponent, the same on every system and processor.
//
// C libraries do not round pow correctly: glibc's is one unit in the last place
// off for about one loan power in a thousand, and not in the same cases on
// processors with and without fused multiply-add (it picks its code at run time);
// MinGW-w64's is off by hundreds of units. So an integer power is computed here,
// from integer and double arithmetic alone, and rounded once.
#pragma once

#include "arithmetique_double.h"

#include <optional>

// base^exposant, correctly rounded (the exact power rounded once, to the nearest
// double, ties to even) when exposant is an integer of the int range, base is
// finite and non-zero and the result is not below the normal doubles: the same
// double on every system, whatever the C library and the processor. Overflow
// gives an infinity of the result's sign.
// Every other case (a non-integer or huge exponent, an infinite, NaN or zero
// base, a result below 2^-1022) is the C library's pow on two doubles, as are
// its special values. Never throws; allocates only on the rare slow path.
[[nodiscard]] double puissance(double base, double exposant);

// The two computations that puissance chooses between, for its tests. Both take
// a finite non-zero base, and give nothing where the result is below the normal
// doubles.
//
// Double-double products with a proven error bound: the correctly rounded
// base^exposant, or nothing when the bound leaves the exact power close enough to
// a rounding boundary that it could lie on either side. Never allocates.
[[nodiscard]] std::optional<double> puissance_double_double(double base, int exposant);

// Big integers: the power of the base's integer mantissa between a lower and an
// upper bound, both exact, narrowed until they round to the same double (at
// worst, until both are the exact power). Always decides; slower.
[[nodiscard]] std::optional<double> puissance_exacte(double base, int exposant);
