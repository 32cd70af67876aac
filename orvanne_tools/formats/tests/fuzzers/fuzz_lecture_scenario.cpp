// libFuzzer target: the comparison table's readings never crash and agree with
// plain reference readings written apart from them: the reference decimal reading
// for the numbers, a regular expression and strtoll in the "C" locale for the
// integers (ERANGE beyond long long), and std::regex_replace deleting the
// cleanings' characters left to right. Every reading sees the same input bytes,
// which libFuzzer holds in a buffer of exactly their size, so AddressSanitizer
// catches a read past the end of the text.
#include "lecture_scenario.h"
#include "reference_decimale.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

// The ASCII white space characters, the only ones the readings skip.
constexpr std::string_view blancs = " \t\n\v\f\r";

std::optional<double> nombre_attendu(std::string_view texte)
{
    const std::size_t debut = texte.find_first_not_of(blancs);
    if (debut == std::string_view::npos)
        return std::nullopt;
    const std::size_t fin = texte.find_last_not_of(blancs);
    return decimal_attendu(std::string(texte.substr(debut, fin + 1 - debut)));
}

std::optional<int> entier_attendu(std::string_view texte)
{
    const std::string entier(texte);
    static const std::regex grammaire("[+-]?[0-9]+", std::regex::ECMAScript | std::regex::optimize);
    if (!std::regex_match(entier, grammaire))
        return std::nullopt;
    errno = 0;
    const long long valeur = std::strtoll(entier.c_str(), nullptr, 10);
    if (errno == ERANGE || valeur < INT_MIN || valeur > INT_MAX)
        return std::nullopt;
    return static_cast<int>(valeur);
}

// The first word as its position and length in the text.
struct Mot
{
    std::size_t position;
    std::size_t longueur;
};

std::optional<Mot> premier_mot_attendu(std::string_view texte)
{
    static const std::regex mot("[ \t\n\v\f\r]*([^ \t\n\v\f\r]+)", std::regex::ECMAScript);
    std::match_results<std::string_view::const_iterator> trouve;
    if (!std::regex_search(texte.begin(), texte.end(), trouve, mot,
                           std::regex_constants::match_continuous))
        return std::nullopt;
    return Mot {static_cast<std::size_t>(trouve.position(1)),
                static_cast<std::size_t>(trouve.length(1))};
}

std::optional<int> duree_attendue(std::string_view texte)
{
    const std::optional<Mot> mot = premier_mot_attendu(texte);
    if (!mot)
        return std::nullopt;
    const std::optional<int> annees = entier_attendu(texte.substr(mot->position, mot->longueur));
    if (!annees)
        return std::nullopt;
    const long long mois = static_cast<long long>(*annees) * 12;
    if (mois < INT_MIN || mois > INT_MAX)
        return std::nullopt;
    return static_cast<int>(mois);
}

std::string montant_nettoye_attendu(std::string_view texte)
{
    static const std::regex a_supprimer("\xE2\x82\xAC| |,", std::regex::ECMAScript);
    return std::regex_replace(std::string(texte), a_supprimer, "");
}

std::string taux_nettoye_attendu(std::string_view texte)
{
    std::string taux(texte);
    std::erase(taux, '%');
    std::ranges::replace(taux, ',', '.');
    return taux;
}

// Writes a text with every byte outside printable ASCII as \xNN.
void montrer(std::string_view texte)
{
    std::fputc('"', stderr);
    for (const char c : texte) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet >= 0x20 && octet < 0x7F && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", octet);
    }
    std::fputc('"', stderr);
}

void montrer(std::optional<double> valeur)
{
    if (valeur)
        std::fprintf(stderr, "%a", *valeur);
    else
        std::fputs("refused", stderr);
}

void montrer(std::optional<int> valeur)
{
    if (valeur)
        std::fprintf(stderr, "%d", *valeur);
    else
        std::fputs("refused", stderr);
}

template <typename T>
[[noreturn]] void echec(const char *fonction, std::string_view texte, const T &lu, const T &attendu)
{
    std::fprintf(stderr, "%s(", fonction);
    montrer(texte);
    std::fputs(") gave ", stderr);
    montrer(lu);
    std::fputs(", expected ", stderr);
    montrer(attendu);
    std::fputc('\n', stderr);
    std::abort();
}

bool memes_bits(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

void verifier_nombre(const char *fonction, std::string_view texte, std::optional<double> lu,
                     std::optional<double> attendu)
{
    if (!memes_bits(lu, attendu))
        echec(fonction, texte, lu, attendu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    // std::regex recurses once per character: longer texts would only test its stack.
    if (taille > 1000)
        return -1;
    const std::string_view texte(reinterpret_cast<const char *>(donnees), taille);

    verifier_nombre("lire_nombre_strict", texte, lire_nombre_strict(texte), nombre_attendu(texte));

    if (const std::optional<int> lu = lire_entier(texte), attendu = entier_attendu(texte);
        lu != attendu)
        echec("lire_entier", texte, lu, attendu);

    // The word must be a view into the text itself, at the right place.
    const std::optional<std::string_view> mot = premier_mot(texte);
    const std::optional<Mot> mot_attendu = premier_mot_attendu(texte);
    if (mot.has_value() != mot_attendu.has_value()
        || (mot
            && (mot->data() != texte.data() + mot_attendu->position
                || mot->size() != mot_attendu->longueur))) {
        const std::string_view attendu
            = mot_attendu ? texte.substr(mot_attendu->position, mot_attendu->longueur) : "(none)";
        echec("premier_mot", texte, mot.value_or("(none)"), attendu);
    }

    const std::string montant = montant_nettoye_attendu(texte);
    if (const std::string lu = nettoyer_montant(texte); lu != montant)
        echec<std::string_view>("nettoyer_montant", texte, lu, montant);
    verifier_nombre("lire_montant_scenario", texte, lire_montant_scenario(texte),
                    nombre_attendu(montant));

    const std::string taux = taux_nettoye_attendu(texte);
    if (const std::string lu = nettoyer_taux(texte); lu != taux)
        echec<std::string_view>("nettoyer_taux", texte, lu, taux);
    verifier_nombre("lire_taux_scenario", texte, lire_taux_scenario(texte), nombre_attendu(taux));

    if (const std::optional<int> lu = lire_duree_mois(texte), attendu = duree_attendue(texte);
        lu != attendu)
        echec("lire_duree_mois", texte, lu, attendu);
    return 0;
}
