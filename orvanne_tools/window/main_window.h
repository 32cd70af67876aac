// The main window: banner, the four working tabs, menus and status bar.
#pragma once

#include "credit.h"

#include <QMainWindow>

#include <optional>

class QComboBox;
class QLabel;
class QSlider;
class QTableWidget;
class InputField;
class ResultCard;

// Columns of the comparison table. The scenario's name is never read.
namespace colonne_comparaison {
inline constexpr int scenario = 0;
inline constexpr int montant = 1;
inline constexpr int taux = 2;
inline constexpr int duree = 3;
inline constexpr int mensualite = 4;
inline constexpr int nombre = 5;  // how many columns the table has
}  // namespace colonne_comparaison

// Columns of the amortization table, whose rows are the months.
namespace colonne_amortissement {
inline constexpr int mois = 0;
inline constexpr int mensualite = 1;
inline constexpr int capital = 2;
inline constexpr int interets = 3;
inline constexpr int capital_restant = 4;
inline constexpr int nombre = 5;  // how many columns the table has
}  // namespace colonne_amortissement

class MainWindow : public QMainWindow
{
    Q_OBJECT
    // Lets a test reach the members that the handlers read and write.
    friend class MainWindowTestAccess;

public:
    explicit MainWindow(QWidget *parent = nullptr);

private:
    void setup_menu();
    void setup_statusbar();
    void setup_ui();
    QWidget *create_header();
    QWidget *create_simulation_tab();
    QWidget *create_capacite_tab();
    QWidget *create_comparaison_tab();
    QWidget *create_amortissement_tab();

private slots:
    void update_duree_label(int value);
    void calculer_simulation();
    void calculer_capacite();
    void calculer_comparaison();

private:
    void update_amortissement_table();

private slots:
    void export_pdf();
    void export_excel();
    void show_about();

private:
    // The last successful simulation; none until the first one.
    std::optional<SimulationResult> current_result;

    // Simulation tab. All widgets are owned by their pages.
    InputField *montant_input = nullptr;
    InputField *taux_input = nullptr;
    QSlider *duree_slider = nullptr;
    QLabel *duree_label = nullptr;
    InputField *revenus_input = nullptr;
    ResultCard *mensualite_card = nullptr;
    ResultCard *cout_total_card = nullptr;
    ResultCard *cout_interets_card = nullptr;
    ResultCard *taux_endettement_card = nullptr;

    // Capacity tab.
    InputField *cap_revenus_input = nullptr;
    InputField *cap_charges_input = nullptr;
    InputField *cap_taux_input = nullptr;
    QComboBox *cap_duree_combo = nullptr;
    ResultCard *capacite_card = nullptr;
    ResultCard *mensualite_max_card = nullptr;

    // Comparison tab.
    QTableWidget *comparison_table = nullptr;

    // Amortization tab.
    QTableWidget *amort_table = nullptr;
};
