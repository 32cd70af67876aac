#include "puissance.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Assumes IEEE doubles rounded to nearest, ties to even (the default mode, which
// the program never changes), and no contraction of a product and a sum into
// one fused multiply-add (-ffp-contract=off): every operation below is rounded
// on its own, the same on every processor. No C library function computes any
// part of a result.

namespace {

constexpr std::uint64_t BITS_EXPOSANT = 0x7ffULL << 52;
constexpr int EXPOSANT_DEMI = 1022;  // the biased exponent of [0.5, 1)

// x = mantisse × 2^deux, mantisse in [0.5, 1); x positive and finite, subnormals
// included.
struct Decompose
{
    double mantisse;
    std::int64_t deux;
};

Decompose decomposer(double x)
{
    std::int64_t decalage = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p64;
        decalage = -64;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto champ = static_cast<std::int64_t>((bits & BITS_EXPOSANT) >> 52);
    const std::uint64_t demi = (bits & ~BITS_EXPOSANT) | (std::uint64_t {EXPOSANT_DEMI} << 52);
    return {std::bit_cast<double>(demi), champ - EXPOSANT_DEMI + decalage};
}

// 2^k exactly, for k in [-1022, 1023].
double deux_puissance(std::int64_t k)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// x × 2^deux, exact, for x positive and finite: an infinity when it is 2^1024 or
// more, nothing below the normal doubles (a rounding to fewer bits would round a
// second time).
std::optional<double> composer(double x, std::int64_t deux)
{
    const Decompose d = decomposer(x);
    const std::int64_t champ = EXPOSANT_DEMI + d.deux + deux;
    if (champ >= 2047)
        return std::numeric_limits<double>::infinity();
    if (champ < 1)
        return std::nullopt;
    const auto bits = std::bit_cast<std::uint64_t>(d.mantisse);
    return std::bit_cast<double>((bits & ~BITS_EXPOSANT) | (static_cast<std::uint64_t>(champ) << 52));
}

std::uint64_t valeur_absolue(int n)
{
    return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

// ---------------------------------------------------------------------------
// The fast path: double-double arithmetic.

// A value as the unevaluated sum hi + lo, |lo| at most half a unit in the last
// place of hi.
struct DoubleDouble
{
    double hi;
    double lo;
};

// a + b as hi + lo exactly, when |a| >= |b| or a is zero (Dekker).
DoubleDouble somme_rapide(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: a = haut + bas, each with at most 26 significant bits.
void scinder(double a, double &haut, double &bas)
{
    constexpr double SCINDEUR = 134217729.0;  // 2^27 + 1
    const double t = SCINDEUR * a;
    haut = t - (t - a);
    bas = a - haut;
}

// a × b as hi + lo exactly (Dekker's product, without fused multiply-add).
DoubleDouble produit_exact(double a, double b)
{
    double a_haut = 0;
    double a_bas = 0;
    double b_haut = 0;
    double b_bas = 0;
    scinder(a, a_haut, a_bas);
    scinder(b, b_haut, b_bas);
    const double p = a * b;
    const double e = ((a_haut * b_haut - p) + a_haut * b_bas + a_bas * b_haut) + a_bas * b_bas;
    return {p, e};
}

// With u = 2^-53, |a.lo| <= u|a.hi|, |b.lo| <= u|b.hi| and P = |a.hi × b.hi|:
// p + e = a.hi × b.hi exactly, |e| <= uP; each cross product is within uP and
// rounds by at most u²P; their sum, within 2uP(1 + u), by 2u²P(1 + u); adding e,
// within 3uP(1 + u)², by 3u²P(1 + 2u); a.lo × b.lo, left out, is at most u²P;
// the last sum is exact. So the error is at most (8 + 8u)u²P, and relative to
// |a × b| >= P(1 - u)², below 9u² (every rounding also errs by up to 2^-1075
// among the subnormals, 2^-1069 of P here: inside the same bound).
DoubleDouble multiplier(DoubleDouble a, DoubleDouble b)
{
    DoubleDouble p = produit_exact(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return somme_rapide(p.hi, p.lo);
}

// 1 / a: a first quotient q, the remainder 1 - q × a, then its correction. With
// q = (1 + e1)/a.hi, |e1| <= u: q × a lies within 2u + u² of 1, so 1 - hi of
// the product is exact (Sterbenz) and the remainder is 1 - q × a within
// 9u²(1 + 3u) (the product) + 2u² + 11u³ (its last rounding). Writing
// 1/a = q + (1 - q × a)/a, the error is
// (1 - q × a)(1/a.hi - 1/a) + (1 - q × a) e2/a.hi + (remainder's error)(1 + e2)/a.hi
// with |e2| <= u the division's rounding: below (2 + 2 + 11)u²(1 + 5u)/|a|,
// a relative error below 16u².
DoubleDouble inverser(DoubleDouble a)
{
    const double q1 = 1.0 / a.hi;
    const DoubleDouble q1a = multiplier({q1, 0.0}, a);
    const double reste = ((1.0 - q1a.hi) - q1a.lo);
    return somme_rapide(q1, reste / a.hi);
}

// A double-double in [0.5, 1) times a power of two.
struct Facteur
{
    DoubleDouble valeur;
    std::int64_t deux;
};

// Both parts scaled by the same power of two, exactly (lo among the subnormals
// aside, as above), so that hi is in [0.5, 1) and no product leaves the doubles.
Facteur normaliser(DoubleDouble v, std::int64_t deux)
{
    const Decompose d = decomposer(v.hi);
    const double echelle = deux_puissance(-d.deux);
    return {{d.mantisse, v.lo * echelle}, deux + d.deux};
}

Facteur multiplier(const Facteur &a, const Facteur &b)
{
    return normaliser(multiplier(a.valeur, b.valeur), a.deux + b.deux);
}

// The rounding test. The power is computed with |n| - 1 products by squaring
// (a rounding inside a square counts as often as that square is multiplied in
// later), each within 9u², so the double-double value V is T(1 + t) for the exact
// power T with |t| <= (1 + 9u²)^(|n| - 1) - 1 <= (|n| - 1) 9u² (1 + 2^-70), as
// |n| <= 2^31; the inverse of a negative exponent adds 16u² and a second-order
// term, so |t| < (|n| + 1) 9u² (1 + 2^-60) in all cases. With r the nearest double
// to V and V = r + d, |T - V| <= |t| |T|, with |T| below r(1 + 2^-52), is below
// the error allowance err = 2^k × 16u² × r, 2^k > |n| + 2.
// T rounds to r when it lies strictly between the two rounding boundaries around
// r, that is when err is less than (half the gap above r) - d and (half the gap
// below r) + d. These differences are computed with one rounding each, which
// may exceed them by a factor 1 + u: comparing with 2 err leaves room for it.
std::optional<double> arrondir_si_decide(const Facteur &f, std::uint64_t n)
{
    const DoubleDouble v = somme_rapide(f.valeur.hi, f.valeur.lo);
    const Decompose r = decomposer(v.hi);
    const auto k = static_cast<std::int64_t>(std::bit_width(n + 2));
    const double err = v.hi * deux_puissance(k + 4 - 106);
    const double ulp = deux_puissance(r.deux - 53);
    const double demi_haut = ulp / 2;
    const double demi_bas = r.mantisse == 0.5 ? ulp / 4 : ulp / 2;  // below a power of two
    if (!(demi_haut - v.lo > 2 * err && demi_bas + v.lo > 2 * err))
        return std::nullopt;
    return v.hi;
}

// ---------------------------------------------------------------------------
// The slow path: big integers.

// A positive number chiffres × 2^deux, chiffres in base 2^32, least significant
// first, the most significant non-zero.
struct Nombre
{
    std::vector<std::uint32_t> chiffres;
    std::int64_t deux = 0;
};

// a × b, kept to its limite most significant digits: the digits dropped make it
// a lower bound, or, with vers_le_haut, an upper bound when one of them is
// non-zero (the kept digits plus one). Nothing dropped, it is exact.
Nombre multiplier(const Nombre &a, const Nombre &b, std::size_t limite, bool vers_le_haut)
{
    std::vector<std::uint32_t> p(a.chiffres.size() + b.chiffres.size(), 0);
    for (std::size_t i = 0; i < a.chiffres.size(); ++i) {
        std::uint64_t retenue = 0;
        for (std::size_t j = 0; j < b.chiffres.size(); ++j) {
            const std::uint64_t t = std::uint64_t {a.chiffres[i]} * b.chiffres[j] + p[i + j] + retenue;
            p[i + j] = static_cast<std::uint32_t>(t);
            retenue = t >> 32;
        }
        p[i + b.chiffres.size()] = static_cast<std::uint32_t>(retenue);
    }
    while (p.back() == 0)
        p.pop_back();

    Nombre produit {std::move(p), a.deux + b.deux};
    if (produit.chiffres.size() > limite) {
        const std::size_t tombes = produit.chiffres.size() - limite;
        const auto debut = produit.chiffres.begin();
        const bool reste = std::any_of(debut, debut + static_cast<std::ptrdiff_t>(tombes),
                                       [](std::uint32_t c) { return c != 0; });
        produit.chiffres.erase(debut, debut + static_cast<std::ptrdiff_t>(tombes));
        produit.deux += 32 * static_cast<std::int64_t>(tombes);
        if (vers_le_haut && reste) {
            auto &chiffres = produit.chiffres;
            std::size_t i = 0;
            while (i < chiffres.size() && ++chiffres[i] == 0)
                ++i;
            if (i == chiffres.size())
                chiffres.push_back(1);
        }
    }
    return produit;
}

// x^n by squaring, every product rounded the same way.
Nombre elever(const Nombre &x, std::uint64_t n, std::size_t limite, bool vers_le_haut)
{
    Nombre resultat {{1}, 0};
    Nombre carre = x;
    while (n != 0) {
        if (n & 1)
            resultat = multiplier(resultat, carre, limite, vers_le_haut);
        n >>= 1;
        if (n != 0)
            carre = multiplier(carre, carre, limite, vers_le_haut);
    }
    return resultat;
}

// A value rounded to 53 bits: mantisse × 2^deux, mantisse below 2^53.
struct Arrondi
{
    std::uint64_t mantisse;
    std::int64_t deux;
    friend bool operator==(const Arrondi &, const Arrondi &) = default;
};

// (entier + f) × 2^deux rounded to nearest, ties to even, where 0 <= f < 1 and f
// is non-zero exactly when collant; collant only with entier of 54 bits or more.
Arrondi arrondir(std::uint64_t entier, std::int64_t deux, bool collant)
{
    int tombes = std::max(static_cast<int>(std::bit_width(entier)) - 53, 0);
    if (tombes == 0)
        return {entier, deux};
    std::uint64_t mantisse = entier >> tombes;
    const std::uint64_t reste = entier & ((std::uint64_t {1} << tombes) - 1);
    const std::uint64_t moitie = std::uint64_t {1} << (tombes - 1);
    if (reste > moitie || (reste == moitie && (collant || (mantisse & 1) != 0)))
        ++mantisse;
    if (mantisse == std::uint64_t {1} << 53) {
        mantisse >>= 1;
        ++tombes;
    }
    return {mantisse, deux + tombes};
}

std::size_t longueur_en_bits(const std::vector<std::uint32_t> &chiffres)
{
    return 32 * (chiffres.size() - 1) + static_cast<std::size_t>(std::bit_width(chiffres.back()));
}

bool bit(const std::vector<std::uint32_t> &chiffres, std::size_t i)
{
    return ((chiffres[i / 32] >> (i % 32)) & 1) != 0;
}

// x rounded to 53 bits: its 64 most significant bits, and whether any below them
// is set.
Arrondi arrondir(const Nombre &x)
{
    const std::size_t longueur = longueur_en_bits(x.chiffres);
    const std::size_t bas = longueur > 64 ? longueur - 64 : 0;
    std::uint64_t entier = 0;
    for (std::size_t i = longueur; i-- > bas;)
        entier = (entier << 1) | static_cast<std::uint64_t>(bit(x.chiffres, i));
    bool collant = false;
    for (std::size_t i = 0; i < bas && !collant; ++i)
        collant = bit(x.chiffres, i);
    return arrondir(entier, x.deux + static_cast<std::int64_t>(bas), collant);
}

// a >= b, both of the same number of digits.
bool au_moins(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b)
{
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    return true;
}

// 1/x rounded to 53 bits, by long division: with 2^(b-1) < N < 2^b the digits of
// x, the quotient q of 2^(b-1+56) by N has 56 bits, and the remainder says
// whether anything follows them.
Arrondi arrondir_inverse(const Nombre &x)
{
    const std::size_t b = longueur_en_bits(x.chiffres);
    const auto b_signe = static_cast<std::int64_t>(b);
    std::vector<std::uint32_t> diviseur = x.chiffres;
    diviseur.push_back(0);  // room for twice the remainder
    std::vector<std::uint32_t> reste(diviseur.size(), 0);
    reste[(b - 1) / 32] = std::uint32_t {1} << ((b - 1) % 32);
    if (reste == diviseur)  // a power of two
        return {std::uint64_t {1} << 52, -(x.deux + b_signe - 1) - 52};

    std::uint64_t q = 0;
    for (int i = 0; i < 56; ++i) {
        std::uint32_t retenue = 0;
        for (std::uint32_t &c : reste) {
            const std::uint32_t suivante = c >> 31;
            c = (c << 1) | retenue;
            retenue = suivante;
        }
        q <<= 1;
        if (au_moins(reste, diviseur)) {
            std::uint64_t emprunt = 0;
            for (std::size_t j = 0; j < reste.size(); ++j) {
                const std::uint64_t t = std::uint64_t {reste[j]} - diviseur[j] - emprunt;
                reste[j] = static_cast<std::uint32_t>(t);
                emprunt = (t >> 32) & 1;
            }
            q |= 1;
        }
    }
    const bool collant = std::any_of(reste.begin(), reste.end(), [](std::uint32_t c) { return c != 0; });
    return arrondir(q, -(x.deux + b_signe - 1 + 56), collant);
}

// |base| = m × 2^deux with m an odd integer of at most 53 bits.
Nombre mantisse_entiere(double base)
{
    const Decompose d = decomposer(base < 0 ? -base : base);
    auto m = static_cast<std::uint64_t>(d.mantisse * 0x1p53);
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    Nombre x {{static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)}, d.deux - 53 + zeros};
    if (x.chiffres.back() == 0)
        x.chiffres.pop_back();
    return x;
}

std::optional<double> avec_signe(std::optional<double> valeur, bool negatif)
{
    if (valeur && negatif)
        return -*valeur;
    return valeur;
}

}  // namespace

std::optional<double> puissance_double_double(double base, int exposant)
{
    const std::uint64_t n = valeur_absolue(exposant);
    const Decompose d = decomposer(base < 0 ? -base : base);
    const Facteur x {{d.mantisse, 0.0}, d.deux};

    Facteur resultat {{1.0, 0.0}, 0};
    bool premier = true;
    Facteur carre = x;
    for (std::uint64_t reste = n; reste != 0;) {
        if (reste & 1) {
            resultat = premier ? carre : multiplier(resultat, carre);
            premier = false;
        }
        reste >>= 1;
        if (reste != 0)
            carre = multiplier(carre, carre);
    }
    if (exposant < 0)
        resultat = normaliser(inverser(resultat.valeur), -resultat.deux);

    const auto arrondi = arrondir_si_decide(resultat, n);
    if (!arrondi)
        return std::nullopt;
    return avec_signe(composer(*arrondi, resultat.deux), base < 0 && (n & 1) != 0);
}

// Each try keeps twice as many digits as the last, from 256 bits on; the bounds
// are exact once the power fits (a 53-bit mantissa to the power 480: 795 digits).
std::optional<double> puissance_exacte(double base, int exposant)
{
    const std::uint64_t n = valeur_absolue(exposant);
    const Nombre x = mantisse_entiere(base);
    for (std::size_t limite = 8;; limite *= 2) {
        const Nombre bas = elever(x, n, limite, false);
        const Nombre haut = elever(x, n, limite, true);
        // The inverse turns the bounds round; rounding keeps their order either way.
        const Arrondi a = exposant < 0 ? arrondir_inverse(bas) : arrondir(bas);
        const Arrondi b = exposant < 0 ? arrondir_inverse(haut) : arrondir(haut);
        if (a == b)
            return avec_signe(composer(static_cast<double>(a.mantisse), a.deux),
                              base < 0 && (n & 1) != 0);
    }
}

double puissance(double base, double exposant)
{
    const bool entier = exposant >= INT_MIN && exposant <= INT_MAX
                        && exposant == static_cast<double>(static_cast<int>(exposant));
    if (entier && base != 0 && base - base == 0) {  // finite and non-zero
        const int n = static_cast<int>(exposant);
        if (const auto rapide = puissance_double_double(base, n))
            return *rapide;
        if (const auto exacte = puissance_exacte(base, n))
            return *exacte;
    }
    return std::pow(base, exposant);
}
