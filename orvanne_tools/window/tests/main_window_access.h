// The one class that MainWindow befriends for its tests and benchmarks: each
// member the handlers read and write, under its own name, and the handlers
// themselves. Every accessor takes the window it reads.
#pragma once

#include "input_field.h"
#include "main_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QSlider>

class MainWindowTestAccess
{
public:
    // Simulation tab.
    static InputField *montant_input(MainWindow &w) { return w.montant_input; }
    static InputField *taux_input(MainWindow &w) { return w.taux_input; }
    static QSlider *duree_slider(MainWindow &w) { return w.duree_slider; }
    static QLabel *duree_label(MainWindow &w) { return w.duree_label; }
    static InputField *revenus_input(MainWindow &w) { return w.revenus_input; }
    static ResultCard *mensualite_card(MainWindow &w) { return w.mensualite_card; }
    static ResultCard *cout_total_card(MainWindow &w) { return w.cout_total_card; }
    static ResultCard *cout_interets_card(MainWindow &w) { return w.cout_interets_card; }
    static ResultCard *taux_endettement_card(MainWindow &w) { return w.taux_endettement_card; }

    // Capacity tab.
    static InputField *cap_revenus_input(MainWindow &w) { return w.cap_revenus_input; }
    static InputField *cap_charges_input(MainWindow &w) { return w.cap_charges_input; }
    static InputField *cap_taux_input(MainWindow &w) { return w.cap_taux_input; }
    static QComboBox *cap_duree_combo(MainWindow &w) { return w.cap_duree_combo; }
    static ResultCard *capacite_card(MainWindow &w) { return w.capacite_card; }
    static ResultCard *mensualite_max_card(MainWindow &w) { return w.mensualite_max_card; }

    // Comparison and amortization tabs.
    static QTableWidget *comparison_table(MainWindow &w) { return w.comparison_table; }
    static QTableWidget *amort_table(MainWindow &w) { return w.amort_table; }

    // The last successful simulation, writable so that a test can plant one.
    static std::optional<SimulationResult> &current_result(MainWindow &w)
    {
        return w.current_result;
    }

    // The six number fields, simulation tab first, each tab from top to bottom.
    static QList<InputField *> champs(MainWindow &w)
    {
        return {w.montant_input,     w.taux_input,        w.revenus_input,
                w.cap_revenus_input, w.cap_charges_input, w.cap_taux_input};
    }
    // The six result cards, simulation tab first, each tab from top to bottom.
    static QList<ResultCard *> cartes(MainWindow &w)
    {
        return {w.mensualite_card,       w.cout_total_card, w.cout_interets_card,
                w.taux_endettement_card, w.capacite_card,   w.mensualite_max_card};
    }

    // The handlers, as their buttons run them.
    static void calculer_simulation(MainWindow &w) { w.calculer_simulation(); }
    static void calculer_capacite(MainWindow &w) { w.calculer_capacite(); }
    static void calculer_comparaison(MainWindow &w) { w.calculer_comparaison(); }
    static void export_excel(MainWindow &w) { w.export_excel(); }
};
using Acces = MainWindowTestAccess;

// The fields of the two tabs by name, in the order a Tab key visits them.
inline QWidget *champ_nomme(MainWindow &w, const QString &nom)
{
    const QList<std::pair<QString, QWidget *>> champs = {
        {QStringLiteral("montant"), Acces::montant_input(w)->input()},
        {QStringLiteral("taux"), Acces::taux_input(w)->input()},
        {QStringLiteral("durée"), Acces::duree_slider(w)},
        {QStringLiteral("revenus"), Acces::revenus_input(w)->input()},
        {QStringLiteral("cap revenus"), Acces::cap_revenus_input(w)->input()},
        {QStringLiteral("cap charges"), Acces::cap_charges_input(w)->input()},
        {QStringLiteral("cap taux"), Acces::cap_taux_input(w)->input()},
        {QStringLiteral("cap durée"), Acces::cap_duree_combo(w)},
    };
    for (const auto &[n, widget] : champs) {
        if (n == nom)
            return widget;
    }
    return nullptr;
}
