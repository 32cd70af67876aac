// Random loans for the tests, the same sequence on every system: splitmix64 and
// exact conversions to double. (The distributions of <random> are not specified
// to the bit, and differ between standard libraries.)
#pragma once

#include <cstdint>

class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }

    // A multiple of 2^-53 in [0, 1), exactly.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }

    // An integer of [low, high] (the bias of the modulo is below 2^-50).
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int64_t>(next() % span);
    }

private:
    std::uint64_t state;
};

struct PretAleatoire
{
    double montant;      // 1,000 to 2,000,000 €, whole cents
    double taux_annuel;  // 0 to 15 %: every other one with two decimals, the others any double
    int duree_mois;      // 1 to 480
    double revenus;      // 0 for one loan in four, otherwise 500 to 20,000 €, whole cents
};

inline PretAleatoire tirer_pret(SplitMix64 &hasard)
{
    PretAleatoire pret {};
    pret.montant = static_cast<double>(hasard.between(100'000, 200'000'000)) / 100;
    pret.taux_annuel = hasard.between(0, 1) == 0
                           ? static_cast<double>(hasard.between(0, 1500)) / 100
                           : hasard.unit() * 15;
    pret.duree_mois = static_cast<int>(hasard.between(1, 480));
    pret.revenus = hasard.between(0, 3) == 0
                       ? 0.0
                       : static_cast<double>(hasard.between(50'000, 2'000'000)) / 100;
    return pret;
}
