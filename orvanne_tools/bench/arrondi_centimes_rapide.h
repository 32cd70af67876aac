// A faster arrondir_centimes (loan/credit.h) for the amounts of a loan: the same
// double, bit for bit, without going through text.
//
// Below 10^13 in magnitude the cent count is decided on the exact product by 100:
//  - produit = valeur * 100 rounded, and erreur = valeur * 100 - produit, exact
//    (fma computes it without rounding; it is a small multiple of the unit of
//    valeur, so it never underflows);
//  - centimes = produit rounded to an integer, ties to even (adding and taking
//    away 1.5 * 2^52 while |produit| < 2^51), with the sign of produit so that a
//    negative value that rounds to zero gives -0;
//  - reste = produit - centimes is exact. While |produit| < 2^52, produit,
//    centimes and 1/2 are all multiples of the unit u of produit and |erreur| <= u/2,
//    so when |reste| < 1/2 the exact product is nearer to centimes too. Only when
//    reste is exactly +-1/2 can erreur move the exact product across the half:
//    beyond it, the next integer away; short of it, centimes; on it (erreur = 0),
//    a true tie, and centimes is already even.
//  - centimes / 100 is then the division of two exact doubles, correctly rounded:
//    the double nearest to the decimal, as from_chars reads it.
// Above the bound, infinities and NaN: the text route of arrondir_centimes.
// Assumes the default rounding mode (to nearest), which the program never changes,
// and, like the rest of the loan arithmetic, that the compiler does not contract
// a product and a sum into one fma (ISO mode, -ffp-contract=off).
#pragma once

#include "credit.h"

#include <cmath>

[[nodiscard]] inline double arrondir_centimes_rapide(double valeur)
{
    constexpr double LIMITE = 1e13;  // |produit| stays below 10^15 < 2^50
    if (!(std::fabs(valeur) < LIMITE))
        return arrondir_centimes(valeur);

    const double produit = valeur * 100;
    const double erreur = std::fma(valeur, 100.0, -produit);
    constexpr double ENTIER = 0x1.8p52;
    double centimes = std::copysign((produit + ENTIER) - ENTIER, produit);
    const double reste = produit - centimes;
    if (reste == 0.5 && erreur > 0)
        centimes += 1;
    else if (reste == -0.5 && erreur < 0)
        centimes -= 1;
    return centimes / 100;
}
