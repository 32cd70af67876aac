#include "puissance.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half a unit in the last
// place of hi.
struct DoubleDouble
{
    double hi;
    double lo;
};

// a + b as hi + lo exactly, when |a| >= |b| or a is zero.
DoubleDouble somme_rapide(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split: a = haut + bas, each with at most 26 significant bits.
void scinder(double a, double &haut, double &bas)
{
    constexpr double SCINDEUR = 134217729.0;  // 2^27 + 1
    const double t = SCINDEUR * a;
    haut = t - (t - a);
    bas = a - haut;
}

// a × b as hi + lo exactly (no fused multiply-add: the same on every processor).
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

DoubleDouble multiplier(DoubleDouble a, DoubleDouble b)
{
    DoubleDouble p = produit_exact(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return somme_rapide(p.hi, p.lo);
}

// 1 / a: a first quotient, then the correction of its remainder.
DoubleDouble inverser(DoubleDouble a)
{
    const double q1 = 1.0 / a.hi;
    const DoubleDouble q1a = multiplier({q1, 0.0}, a);
    const double reste = ((1.0 - q1a.hi) - q1a.lo);
    return somme_rapide(q1, reste / a.hi);
}

}  // namespace

double puissance_double_double(double base, int exposant)
{
    constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(base) || base == 0)
        return NAN_;
    // Scaled to [0.5, 1) so that no partial product leaves the doubles; the
    // power of two comes back exactly at the end.
    int exposant_de_deux = 0;
    const double mantisse = std::frexp(base, &exposant_de_deux);
    const long long deux_total = static_cast<long long>(exposant_de_deux) * exposant;

    unsigned long long reste = static_cast<unsigned long long>(std::llabs(exposant));
    DoubleDouble resultat {1.0, 0.0};
    DoubleDouble carre {mantisse, 0.0};
    int deux_resultat = 0;  // the powers of two taken out along the way
    int deux_carre = 0;
    while (reste != 0) {
        if (reste & 1) {
            resultat = multiplier(resultat, carre);
            deux_resultat += deux_carre;
            int e = 0;
            resultat.hi = std::frexp(resultat.hi, &e);
            resultat.lo = std::ldexp(resultat.lo, -e);
            deux_resultat += e;
        }
        reste >>= 1;
        if (reste != 0) {
            carre = multiplier(carre, carre);
            deux_carre *= 2;
            int e = 0;
            carre.hi = std::frexp(carre.hi, &e);
            carre.lo = std::ldexp(carre.lo, -e);
            deux_carre += e;
        }
    }
    long long deux = deux_total + deux_resultat;
    if (exposant < 0) {
        resultat = inverser(resultat);
        deux = deux_total - deux_resultat;
    }
    // Rounded once: hi is already hi + lo rounded to a double. Beyond the normal
    // doubles the scaling back would round a second time.
    const double arrondi = resultat.hi + resultat.lo;
    int e = 0;
    std::frexp(arrondi, &e);
    if (deux + e > DBL_MAX_EXP || deux + e < DBL_MIN_EXP)
        return NAN_;
    return std::ldexp(arrondi, static_cast<int>(deux));
}

double puissance(double base, double exposant)
{
#ifdef _WIN32
    if (std::isfinite(exposant) && exposant == std::nearbyint(exposant)
        && std::fabs(exposant) <= 1 << 30) {
        const double valeur = puissance_double_double(base, static_cast<int>(exposant));
        if (!std::isnan(valeur))
            return valeur;
    }
#endif
    return std::pow(base, exposant);
}
