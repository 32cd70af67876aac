// What every result of the loan arithmetic assumes of its build: each operation
// on doubles is rounded to a double, on its own, in the order written.
//
// - No wider intermediates. The x87 unit, GCC's default on 32-bit x86, keeps
//   80-bit values between operations (FLT_EVAL_METHOD 2): the correctly rounded
//   power would be wrong for nearly every loan, and the schedule would drift in
//   its last bits. Such a build is refused here rather than left to give other
//   payments. On 32-bit x86 the build must ask for SSE2 arithmetic itself
//   (-msse2 -mfpmath=sse), knowing that the program then needs a processor with
//   SSE2: it is not made so by default, since Debian's i386 does not require one.
// - No contraction of a product and a sum into one fused multiply-add: the
//   library is compiled with -ffp-contract=off (loan/CMakeLists.txt).
#pragma once

#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "The loan arithmetic needs every double operation rounded to double (FLT_EVAL_METHOD 0), and this build keeps wider intermediates (the x87 unit): on 32-bit x86, build with -msse2 -mfpmath=sse."
#endif
