// What a screen reader announces, read through Qt's accessibility interfaces, and
// each tab used with the keyboard alone.
#include "main_window.h"

#include "input_field.h"
#include "modal_answerer.h"
#include "orvanne_config.h"
#include "result_card.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

class MainWindowTestAccess
{
public:
    static QList<InputField *> champs(MainWindow &w)
    {
        return {w.montant_input,     w.taux_input,        w.revenus_input,
                w.cap_revenus_input, w.cap_charges_input, w.cap_taux_input};
    }
    static QList<ResultCard *> cartes(MainWindow &w)
    {
        return {w.mensualite_card,       w.cout_total_card, w.cout_interets_card,
                w.taux_endettement_card, w.capacite_card,   w.mensualite_max_card};
    }
    static MainWindow *fenetre;
    static InputField *montant() { return fenetre->montant_input; }
    static InputField *taux() { return fenetre->taux_input; }
    static InputField *revenus() { return fenetre->revenus_input; }
    static InputField *cap_revenus() { return fenetre->cap_revenus_input; }
    static InputField *cap_charges() { return fenetre->cap_charges_input; }
    static InputField *cap_taux() { return fenetre->cap_taux_input; }
    static QSlider *slider() { return fenetre->duree_slider; }
    static QComboBox *combo() { return fenetre->cap_duree_combo; }
    static QTableWidget *comparaison() { return fenetre->comparison_table; }
    static QTableWidget *amortissement() { return fenetre->amort_table; }
    static ResultCard *mensualite() { return fenetre->mensualite_card; }
    static ResultCard *capacite() { return fenetre->capacite_card; }
};
MainWindow *MainWindowTestAccess::fenetre = nullptr;
using Acces = MainWindowTestAccess;

namespace {

QString annonce(QObject *objet, QAccessible::Text quoi = QAccessible::Name)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(objet);
    return interface ? interface->text(quoi) : QStringLiteral("<aucune interface>");
}

QPushButton *bouton(MainWindow &window, const QString &texte)
{
    for (QPushButton *b : window.findChildren<QPushButton *>()) {
        if (b->text() == texte)
            return b;
    }
    return nullptr;
}

}  // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void fields_announce_their_label_and_unit()
    {
        MainWindow window;
        struct Attendu
        {
            QString nom;
            QString description;
        };
        const QList<Attendu> attendus = {
            {QStringLiteral("Montant emprunté"), QStringLiteral("Unité : €")},
            {QStringLiteral("Taux d'intérêt annuel"), QStringLiteral("Unité : %")},
            {QStringLiteral("Revenus mensuels nets (optionnel)"), QStringLiteral("Unité : €")},
            {QStringLiteral("Revenus mensuels nets"), QStringLiteral("Unité : €")},
            {QStringLiteral("Charges mensuelles (crédits en cours)"), QStringLiteral("Unité : €")},
            {QStringLiteral("Taux d'intérêt estimé"), QStringLiteral("Unité : %")},
        };
        const QList<InputField *> champs = Acces::champs(window);
        QCOMPARE(champs.size(), attendus.size());
        for (int i = 0; i < champs.size(); ++i) {
            QCOMPARE(annonce(champs[i]->input), attendus[i].nom);
            QCOMPARE(annonce(champs[i]->input, QAccessible::Description), attendus[i].description);
            QCOMPARE(QAccessible::queryAccessibleInterface(champs[i]->input)->role(),
                     QAccessible::EditableText);
        }
        // Without a unit there is nothing to describe.
        InputField sans_unite(QStringLiteral("Nombre"));
        QCOMPARE(annonce(sans_unite.input), QStringLiteral("Nombre"));
        QCOMPARE(annonce(sans_unite.input, QAccessible::Description), QString());
    }

    void cards_announce_their_title_with_their_value()
    {
        MainWindow window;
        const QStringList avant = {
            QStringLiteral("Mensualité : 0 €"),
            QStringLiteral("Coût total du crédit : 0 €"),
            QStringLiteral("Coût des intérêts : 0 €"),
            QStringLiteral("Taux d'endettement : 0 %"),
            QStringLiteral("Capacité d'emprunt maximale : 0 €"),
            QStringLiteral("Mensualité maximale : 0 €"),
        };
        const QList<ResultCard *> cartes = Acces::cartes(window);
        for (int i = 0; i < cartes.size(); ++i)
            QCOMPARE(annonce(cartes[i]->value_label), avant[i]);
        QCOMPARE(annonce(cartes[0]->value_label, QAccessible::Description),
                 QStringLiteral("Hors assurance"));
        QCOMPARE(annonce(cartes[0]), QStringLiteral("Mensualité"));

        bouton(window, QStringLiteral("🔢 CALCULER"))->click();
        bouton(window, QStringLiteral("🔢 CALCULER MA CAPACITÉ"))->click();
        const QStringList apres = {
            QStringLiteral("Mensualité : 1 450 €"),
            QStringLiteral("Coût total du crédit : 347 976 €"),
            QStringLiteral("Coût des intérêts : 97 976 €"),
            QStringLiteral("Taux d'endettement : 36.2 %"),
            QStringLiteral("Capacité d'emprunt maximale : 241 396 €"),
            QStringLiteral("Mensualité maximale : 1 400 €"),
        };
        for (int i = 0; i < cartes.size(); ++i)
            QCOMPARE(annonce(cartes[i]->value_label), apres[i]);
    }

    void controls_have_french_names_without_pictographs_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("nom");
        QTest::newRow("banner") << QStringLiteral("🌐 ") + QString::fromUtf8(WEBSITE_LABEL).toLower()
                                << QStringLiteral("Visiter ") + QString::fromUtf8(WEBSITE_LABEL);
        QTest::newRow("simulation") << "🔢 CALCULER"
                                    << "Calculer la simulation";
        QTest::newRow("capacity") << "🔢 CALCULER MA CAPACITÉ"
                                  << "Calculer ma capacité d'emprunt";
        QTest::newRow("website") << QStringLiteral("🌐 Simulation plus détaillée sur ")
                + QString::fromUtf8(WEBSITE_LABEL)
                                 << QStringLiteral("Simulation plus détaillée sur ")
                + QString::fromUtf8(WEBSITE_LABEL);
        QTest::newRow("scenarios") << "🔢 Calculer les scénarios"
                                   << "Calculer les scénarios";
        QTest::newRow("pdf") << "📄 Exporter en PDF"
                             << "Exporter en PDF";
        QTest::newRow("excel") << "📊 Exporter en Excel"
                               << "Exporter en Excel";
    }

    void controls_have_french_names_without_pictographs()
    {
        QFETCH(QString, texte);
        QFETCH(QString, nom);
        MainWindow window;
        QPushButton *b = bouton(window, texte);
        QVERIFY(b);
        QCOMPARE(annonce(b), nom);
        QCOMPARE(b->text(), texte);  // the visible text stays as it was
    }

    void slider_combo_tables_and_tabs_are_named()
    {
        MainWindow window;
        Acces::fenetre = &window;
        QCOMPARE(annonce(Acces::slider()), QStringLiteral("Durée du prêt"));
        QCOMPARE(annonce(Acces::slider(), QAccessible::Description),
                 QStringLiteral("En années, de 5 à 30"));
        QAccessibleInterface *glissiere = QAccessible::queryAccessibleInterface(Acces::slider());
        QVERIFY(glissiere->valueInterface());
        QCOMPARE(glissiere->valueInterface()->currentValue().toInt(), 20);
        // A combo box announces its current item; its caption is its label relation.
        QCOMPARE(Acces::combo()->accessibleName(), QStringLiteral("Durée souhaitée"));
        QCOMPARE(annonce(Acces::combo(), QAccessible::Value), QStringLiteral("20 ans"));
        const auto etiquettes
            = QAccessible::queryAccessibleInterface(Acces::combo())->relations(QAccessible::Label);
        QVERIFY(std::any_of(etiquettes.begin(), etiquettes.end(), [](const auto &relation) {
            return relation.first->text(QAccessible::Name) == QStringLiteral("Durée souhaitée:");
        }));
        QCOMPARE(annonce(Acces::comparaison()), QStringLiteral("Scénarios à comparer"));
        QCOMPARE(annonce(Acces::amortissement()), QStringLiteral("Tableau d'amortissement"));

        QTabBar *onglets = window.findChild<QTabWidget *>()->tabBar();
        QAccessibleInterface *barre = QAccessible::queryAccessibleInterface(onglets);
        QStringList noms;
        for (int i = 0; i < barre->childCount(); ++i) {
            if (barre->child(i)->role() == QAccessible::PageTab)
                noms << barre->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(noms,
                 QStringList(
                     {"Simulation crédit", "Capacité d'emprunt", "Comparaison", "Amortissement"}));
    }

    // Tab goes through each page in the order it reads, and the calculate button
    // answers Enter, Return and Space once focused.
    void each_tab_by_keyboard_alone()
    {
        MainWindow window;
        Acces::fenetre = &window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *onglets = window.findChild<QTabWidget *>();

        const auto parcours = [](QWidget *depart, int pas) {
            depart->setFocus(Qt::TabFocusReason);
            QList<QWidget *> vus {QApplication::focusWidget()};
            for (int i = 0; i < pas; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                vus << QApplication::focusWidget();
            }
            return vus;
        };

        // Simulation: the four inputs, then the button; Return runs it.
        auto *calculer = bouton(window, QStringLiteral("🔢 CALCULER"));
        QCOMPARE(parcours(Acces::montant()->input, 4),
                 QList<QWidget *>({Acces::montant()->input, Acces::taux()->input, Acces::slider(),
                                   Acces::revenus()->input, calculer}));
        QTest::keyClick(Acces::slider(), Qt::Key_Right);  // the slider moves by keys too
        QCOMPARE(Acces::slider()->value(), 21);
        QTest::keyClick(Acces::slider(), Qt::Key_Left);
        QTest::keyClick(calculer, Qt::Key_Return);
        QCOMPARE(Acces::mensualite()->value_label->text(), QStringLiteral("1 450 €"));

        // Ctrl+Tab reaches the capacity tab; Space runs its button.
        QTest::keyClick(onglets, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(onglets->currentIndex(), 1);
        auto *capacite = bouton(window, QStringLiteral("🔢 CALCULER MA CAPACITÉ"));
        auto *site = bouton(window,
                            QStringLiteral("🌐 Simulation plus détaillée sur ")
                                + QString::fromUtf8(WEBSITE_LABEL));
        QCOMPARE(parcours(Acces::cap_revenus()->input, 5),
                 QList<QWidget *>({Acces::cap_revenus()->input, Acces::cap_charges()->input,
                                   Acces::cap_taux()->input, Acces::combo(), capacite, site}));
        QTest::keyClick(Acces::combo(), Qt::Key_Down);
        QCOMPARE(Acces::combo()->currentText(), QStringLiteral("25 ans"));
        QTest::keyClick(Acces::combo(), Qt::Key_Up);
        capacite->setFocus(Qt::TabFocusReason);
        QTest::keyClick(capacite, Qt::Key_Space);
        QCOMPARE(Acces::capacite()->value_label->text(), QStringLiteral("241 396 €"));

        // Comparison: the arrow keys move between cells, Tab leaves the table for
        // its button; Enter runs it.
        onglets->setCurrentIndex(2);
        auto *scenarios = bouton(window, QStringLiteral("🔢 Calculer les scénarios"));
        Acces::comparaison()->setFocus(Qt::TabFocusReason);
        Acces::comparaison()->setCurrentCell(0, 0);
        QTest::keyClick(Acces::comparaison(), Qt::Key_Right);
        QTest::keyClick(Acces::comparaison(), Qt::Key_Down);
        QCOMPARE(Acces::comparaison()->currentRow(), 1);
        QCOMPARE(Acces::comparaison()->currentColumn(), 1);
        QCOMPARE(parcours(Acces::comparaison(), 1),
                 QList<QWidget *>({Acces::comparaison(), scenarios}));
        QTest::keyClick(scenarios, Qt::Key_Enter);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("✅ Comparaison calculée"));

        // Amortization: Tab leaves the filled table for both exports;
        // Return opens the PDF notice.
        onglets->setCurrentIndex(3);
        auto *pdf = bouton(window, QStringLiteral("📄 Exporter en PDF"));
        auto *excel = bouton(window, QStringLiteral("📊 Exporter en Excel"));
        QCOMPARE(Acces::amortissement()->rowCount(), 240);
        Acces::amortissement()->setCurrentCell(0, 0);
        QCOMPARE(parcours(Acces::amortissement(), 2),
                 QList<QWidget *>({Acces::amortissement(), pdf, excel}));
        ModalAnswerer reponses;
        QTest::keyClick(pdf, Qt::Key_Return);
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(reponses.messages()[0].titre, QStringLiteral("Export PDF"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
