// Runs the program's Qt entry in-process under the command line and environment
// that CTest gives it (French or C locale, a -style, an unknown option), uses the
// three calculating tabs and the export once the event loop runs, and checks that
// every text and the exported bytes are the same whatever the environment.
#include "app_main.h"

#include "main_window.h"
#include "main_window_access.h"
#include "modal_answerer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "result_card.h"

#include <QLabel>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int failures = 0;

void expect(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++failures;
    }
}

void expect_equal(const QString &actual, const QString &expected, const char *what)
{
    expect(actual == expected,
           std::string(what) + ": got \"" + actual.toStdString() + "\", expected \""
               + expected.toStdString() + "\"");
}

QStringList textes_des_cartes(MainWindow &window)
{
    QStringList textes;
    for (ResultCard *carte : Acces::cartes(window))
        textes << carte->value_label()->text();
    return textes;
}

QStringList ligne(QTableWidget *table, int r)
{
    QStringList textes;
    for (int c = 0; c < table->columnCount(); ++c)
        textes << table->item(r, c)->text();
    return textes;
}

// The export through its dialog; the boxes it showed.
QList<BoiteVue> exporter(MainWindow &window, const QString &chemin)
{
    ModalAnswerer reponses(chemin);
    Acces::export_excel(window);
    return reponses.messages();
}

void exercise(MainWindow &window)
{
    Acces::calculer_simulation(window);
    Acces::calculer_capacite(window);
    Acces::calculer_comparaison(window);

    expect_equal(textes_des_cartes(window).join(u'|'),
                 QStringLiteral("1 450 €|347 976 €|97 976 €|36.2 %|241 396 €|1 400 €"), "cards");
    // The comparison ran last, so its message is the one shown.
    expect_equal(window.statusBar()->currentMessage(), QStringLiteral("✅ Comparaison calculée"),
                 "status bar");

    QTableWidget *amortissement = Acces::amort_table(window);
    expect(amortissement->rowCount() == 240, "240 schedule rows");
    expect_equal(ligne(amortissement, 0).join(u'|'),
                 QStringLiteral("1|1 449.90 €|720.73 €|729.17 €|249 279.27 €"), "first row");
    expect_equal(ligne(amortissement, 239).join(u'|'),
                 QStringLiteral("240|1 449.90 €|1 445.68 €|4.22 €|0.00 €"), "last row");

    QTableWidget *comparaison = Acces::comparison_table(window);
    QStringList mensualites;
    for (int r = 0; r < comparaison->rowCount(); ++r)
        mensualites << comparaison->item(r, 4)->text();
    expect_equal(mensualites.join(u'|'), QStringLiteral("1 450 €|1 412 €|1 252 €"), "scenarios");

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("amortissement.csv"));
    const QList<BoiteVue> boites = exporter(window, chemin);
    expect(boites.size() == 1 && boites[0].titre == QStringLiteral("Succès")
               && boites[0].texte == QStringLiteral("Fichier exporté: ") + chemin,
           "export confirmed: "
               + (boites.isEmpty() ? std::string("no box") : boites[0].texte.toStdString()));
    QFile fichier(chemin);
    expect(fichier.open(QIODevice::ReadOnly), "export readable");
    const QByteArray octets = fichier.readAll();
    expect(
        octets.startsWith("Mois;Mensualit\xC3\xA9;Capital;Int\xC3\xA9r\xC3\xAAts;Capital Restant\n"
                          "1;1449.9;720.73;729.17;249279.27\n"
                          "2;1449.9;722.83;727.06;248556.43\n"),
        "export begins with the header and the first two months");
    expect(octets.endsWith("\n240;1449.9;1445.68;4.22;0.0\n"), "export ends with month 240");
    expect(octets.count('\n') == 241, "export has 241 lines");
}

void run_and_close()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget)) {
            exercise(*window);
            window->close();
            return;
        }
    }
    expect(false, "the main window exists");
}

}  // namespace

// Usage: environment_test <expected decimal point of the C library> [Qt options...]
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: environment_test <decimal point> [options]\n", stderr);
        return 2;
    }
    const std::string decimal_point = argv[1];
    argv[1] = argv[0];
    ++argv;
    --argc;

    qAddPreRoutine([] { QTimer::singleShot(0, &run_and_close); });
    const int status = orvanne_window_main(&argc, argv);

    // QApplication has set the C library's locale from the environment: the run
    // above happened under it.
    expect(std::strcmp(std::localeconv()->decimal_point, decimal_point.c_str()) == 0,
           "the environment's locale was in force (decimal point \"" + decimal_point + "\")");
    expect(status == 0, "the event loop ends with 0");
    if (failures == 0)
        std::puts("PASS: environment_test");
    return failures == 0 ? 0 : 1;
}
