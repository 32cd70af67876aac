// Prints what loans come to, for comparisons byte for byte between two builds or
// two runs of one build:
//   loan_digests digests <count>  one line per random loan (a fixed sequence, the
//                                 same on every system): the loan, then a digest
//                                 of its exported schedule with LF line endings
//                                 and of the four result texts of the simulation
//   loan_digests schedules        the whole export and the four texts of a few
//                                 loans whose power C libraries round wrongly
//   loan_digests libc-pow         the loan powers on which the C library's own
//                                 pow is not correctly rounded, after whether
//                                 the processor has fused multiply-add
// Numbers are written with std::to_chars: the same text on every system.
#include "credit.h"
#include "export_csv.h"
#include "prets_aleatoires.h"
#include "puissance.h"
#include "textes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The shortest text that reads back as x.
std::string nombre(double x)
{
    char tampon[64];
    return {tampon, std::to_chars(tampon, tampon + sizeof tampon, x).ptr};
}

std::string hexadecimal(double x)
{
    char tampon[64];
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::hex).ptr;
    return "0x" + std::string(tampon, fin);
}

// The export as Linux writes it, whatever the system's line ending.
std::string avec_fins_lf(std::string texte)
{
    if (FIN_DE_LIGNE_CSV == "\n")
        return texte;
    std::string resultat;
    resultat.reserve(texte.size());
    std::size_t debut = 0;
    for (std::size_t fin; (fin = texte.find(FIN_DE_LIGNE_CSV, debut)) != std::string::npos;
         debut = fin + FIN_DE_LIGNE_CSV.size())
        resultat.append(texte, debut, fin - debut).push_back('\n');
    return resultat.append(texte, debut);
}

// The export, then the payment, the two costs and the debt ratio as the cards show them.
std::string ce_que_montre_le_programme(double montant, double taux, int duree_mois, double revenus)
{
    const auto resultat = simuler_credit(montant, taux, duree_mois, revenus);
    if (!resultat)
        return "échec\n";
    return avec_fins_lf(texte_csv(resultat->tableau_amortissement)) + texte_euros(resultat->mensualite)
           + '\n' + texte_euros(resultat->cout_total) + '\n' + texte_euros(resultat->cout_interets)
           + '\n' + texte_ratio(resultat->taux_endettement) + '\n';
}

// FNV-1a, 64 bits.
std::uint64_t empreinte(std::string_view texte)
{
    std::uint64_t h = 0xcbf29ce484222325;
    for (const char c : texte) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3;
    }
    return h;
}

void ecrire(const std::string &texte)
{
    std::fwrite(texte.data(), 1, texte.size(), stdout);
}

void empreintes(long nombre_de_prets)
{
    SplitMix64 hasard(0x0a2e5c0ffee);
    for (long i = 0; i < nombre_de_prets; ++i) {
        const PretAleatoire p = tirer_pret(hasard);
        char hex[17];
        const auto h = empreinte(ce_que_montre_le_programme(p.montant, p.taux_annuel, p.duree_mois,
                                                             p.revenus));
        *std::to_chars(hex, hex + 16, h, 16).ptr = '\0';
        ecrire(nombre(p.montant) + ' ' + nombre(p.taux_annuel) + ' ' + std::to_string(p.duree_mois)
               + ' ' + nombre(p.revenus) + ' ' + hex + '\n');
    }
}

struct Pret
{
    double montant;
    double taux;
    int duree_mois;
};

// Loans whose power (1 + r)^n glibc or MinGW-w64 rounds wrongly (puissance_test's
// table), among them two whose last balance was "0" on one system and "0.0" on
// the other.
constexpr Pret PRETS[] = {
    {549945, 1.441651926631603, 8},
    {138217.67912961138, 5.45, 16},
    {250000, 6.88, 80},
    {180000, 9.72, 249},
    {320000, 0.06, 456},
    {95000, 0.08, 291},
    {410000, 5.25, 476},
};

void echeanciers()
{
    for (const Pret &p : PRETS) {
        ecrire("== " + nombre(p.montant) + " € à " + nombre(p.taux) + " % sur "
               + std::to_string(p.duree_mois) + " mois\n");
        ecrire(ce_que_montre_le_programme(p.montant, p.taux, p.duree_mois, 4000));
    }
}

// Whether the processor has fused multiply-add, then every power of a rate with
// two decimals from 0.01 to 15.00 % and 1 to 480 months on which the C library's
// pow is not the exact power rounded once: "rate months pow exact".
void pow_du_systeme()
{
#if defined(__x86_64__) && defined(__GNUC__)
    const bool fma = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
    const bool fma = false;
#endif
    ecrire(std::string("fma ") + (fma ? "oui" : "non") + '\n');
    for (int centiemes = 1; centiemes <= 1500; ++centiemes) {
        const double taux = centiemes / 100.0;
        const double base = 1.0 + (taux / 100) / 12;
        for (int mois = 1; mois <= 480; ++mois) {
            const double systeme = std::pow(base, mois);
            const double exacte = puissance(base, mois);
            if (systeme != exacte)
                ecrire(nombre(taux) + ' ' + std::to_string(mois) + ' ' + hexadecimal(systeme) + ' '
                       + hexadecimal(exacte) + '\n');
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "digests" && argc == 3) {
        empreintes(std::strtol(argv[2], nullptr, 10));
    } else if (mode == "schedules" && argc == 2) {
        echeanciers();
    } else if (mode == "libc-pow" && argc == 2) {
        pow_du_systeme();
    } else {
        std::fputs("usage: loan_digests digests <count> | schedules | libc-pow\n", stderr);
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
