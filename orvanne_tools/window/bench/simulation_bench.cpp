// Times the work behind two clicks on a shown window: a 20- and a 30-year
// simulation with the refill of its schedule table, and the export of that
// schedule without its dialog (building the text and writing the file).
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another one.
#include "main_window.h"

#include "../tests/main_window_access.h"
#include "export_csv.h"
#include "file_writer.h"

#include <QApplication>
#include <QSlider>
#include <QTableWidget>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

MainWindow *fenetre = nullptr;

// One click on "🔢 CALCULER" with the defaults, over the years of the argument
// (20 by default). Between clicks the window paints what changed, outside the
// timing.
void calculer_simulation(benchmark::State &state)
{
    const auto annees = static_cast<int>(state.range(0));
    Acces::duree_slider(*fenetre)->setValue(annees);
    for (auto _ : state) {
        QMetaObject::invokeMethod(fenetre, "calculer_simulation");
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (Acces::amort_table(*fenetre)->rowCount() != annees * 12)
        state.SkipWithError("the table does not hold a row a month");
}
BENCHMARK(calculer_simulation)->ArgName("annees")->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

// The file's text alone.
void texte_csv_360(benchmark::State &state)
{
    Acces::duree_slider(*fenetre)->setValue(30);
    QMetaObject::invokeMethod(fenetre, "calculer_simulation");
    const SimulationResult &resultat = *Acces::current_result(*fenetre);
    for (auto _ : state)
        benchmark::DoNotOptimize(texte_csv(resultat.tableau_amortissement));
}
BENCHMARK(texte_csv_360)->Unit(benchmark::kMillisecond);

// The export without its dialog, replacing the same file each time: the text,
// then the file written and flushed to disk. A file with a single name is
// replaced through a temporary file and a rename; one with a second name is
// written in place after its size is reserved.
void export_360(benchmark::State &state)
{
    const bool second_nom = state.range(0) != 0;
    Acces::duree_slider(*fenetre)->setValue(30);
    QMetaObject::invokeMethod(fenetre, "calculer_simulation");
    const SimulationResult &resultat = *Acces::current_result(*fenetre);
    QTemporaryDir dossier;
    const std::string chemin
        = QFile::encodeName(dossier.filePath(QStringLiteral("amortissement.csv"))).toStdString();
    if (const auto echec = write_file(chemin, texte_csv(resultat.tableau_amortissement))) {
        state.SkipWithError(echec->description.c_str());
        return;
    }
    if (second_nom && ::link(chemin.c_str(), (chemin + ".lien").c_str()) != 0) {
        state.SkipWithError("no second name");
        return;
    }
    for (auto _ : state) {
        if (const auto echec = write_file(chemin, texte_csv(resultat.tableau_amortissement))) {
            state.SkipWithError(echec->description.c_str());
            break;
        }
    }
}
BENCHMARK(export_360)->ArgName("second_name")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    MainWindow window;
    window.show();
    QApplication::processEvents();
    fenetre = &window;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
