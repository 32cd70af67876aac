// What a screen reader announces, read through Qt's accessibility interfaces, and
// each tab used with the keyboard alone.
#include "main_window.h"

#include "accessible.h"
#include "announcer.h"
#include "input_field.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "orvanne_config.h"
#include "result_card.h"
#include "window_test_helpers.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

// Returns what the accessibility interface gives for one text, the name by default. An object
// without an interface yields a marker text, so the comparison fails with a readable message
// instead of a null pointer being followed.
QString annonce(QObject *objet, QAccessible::Text quoi = QAccessible::Name)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(objet);
    return interface ? interface->text(quoi) : QStringLiteral("<aucune interface>");
}

// Replaces the whole content of the field without key events, so it works on a window that is not
// shown and on a tab that is not current.
void saisir(InputField *champ, const QString &texte)
{
    champ->input()->setText(texte);
}

}  // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own MainWindow, so it starts from the default inputs
// and no result carries over to the next. The widgets are reached through Acces, or by their
// visible text with find_button.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void results_are_announced_data()
    {
        // The first column picks the tab, the second is the income typed there, the third the
        // exact sentence expected. QFETCH finds the columns by these names, so they must match the
        // variables in the test.
        QTest::addColumn<QString>("onglet");
        QTest::addColumn<QString>("revenus");
        QTest::addColumn<QString>("annonce");
        // The default loan, 250000 € at 3.5 % over 240 months, costs about 1449.90 € a month. That
        // makes 347 976 € in total and, less the capital, 97 976 € of interest; 1449.90 / 4000
        // gives 36.2 %. Multiplying the rounded 1 450 € would give 348 000 €, so the total must
        // come from the unrounded payment.
        QTest::newRow("simulation, ratio above the maximum")
            << "simulation"
            << "4000"
            << "Mensualité 1 450 €, coût total du crédit 347 976 €, coût des intérêts 97 976 €, "
               "taux d'endettement 36,2 % (au-delà du maximum recommandé de 35 %)";
        // The same loan with a larger income: 1449.90 / 9000 gives 16.1 %, which turns the wording
        // to "en deçà".
        QTest::newRow("simulation, ratio below the maximum")
            << "simulation"
            << "9000"
            << "Mensualité 1 450 €, coût total du crédit 347 976 €, coût des intérêts 97 976 €, "
               "taux d'endettement 16,1 % (en deçà du maximum recommandé de 35 %)";
        // The card keeps an earlier ratio, which the summary does not repeat.
        QTest::newRow("simulation without income")
            << "simulation"
            << ""
            << "Mensualité 1 450 €, coût total du crédit 347 976 €, coût des intérêts 97 976 €";
        // 35 % of 4000 € allows 1 400 € a month, and 241 396 € is the capital that this payment
        // repays in 240 months at 3.5 %.
        QTest::newRow("capacity") << "capacity"
                                  << "4000"
                                  << "Capacité d'emprunt maximale 241 396 €, mensualité "
                                     "maximale 1 400 €";
        // The income stays empty because the test types none on this tab. Scenario A has the same
        // payment as the default simulation.
        QTest::newRow("comparison")
            << "comparison"
            << ""
            << "Mensualités : Scénario A 1 450 €, Scénario B 1 412 €, Scénario C 1 252 €";
    }

    // Once, after the calculation, with the focus where it was and what the
    // window shows unchanged.
    void results_are_announced()
    {
        // Inside this test the variable annonce, the expected sentence, hides the helper function
        // of the same name.
        QFETCH(QString, onglet);
        QFETCH(QString, revenus);
        QFETCH(QString, annonce);
        MainWindow window;
        window.show();
        // Focus exists only in an active window. Without this wait, focusWidget() could be null
        // and the focus check at the end would fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The spy starts before the income is typed and the tab is changed, so an announcement
        // caused by either of them would also break the count of one.
        QSignalSpy annonces(Announcer::of(&window), &Announcer::announced);

        QWidget *focus = nullptr;
        if (onglet == QStringLiteral("simulation")) {
            saisir(Acces::revenus_input(window), revenus);
            // Return is pressed in a field, not on the button, so this goes through the page's key
            // filter as well as the calculation.
            focus = Acces::montant_input(window)->input();
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            // Shows that the key did run the calculation, which tells a missing announcement apart
            // from a key that was not handled.
            QCOMPARE(Acces::mensualite_card(window)->value_label()->text(),
                     QStringLiteral("1 450 €"));
        } else if (onglet == QStringLiteral("capacity")) {
            // The capacity page must be the current one before its field can be visible and take
            // the focus.
            window.findChild<QTabWidget *>()->setCurrentIndex(1);
            saisir(Acces::cap_revenus_input(window), revenus);
            focus = Acces::cap_revenus_input(window)->input();
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QCOMPARE(Acces::capacite_card(window)->value_label()->text(),
                     QStringLiteral("241 396 €"));
        } else {
            window.findChild<QTabWidget *>()->setCurrentIndex(2);
            // Here the button itself has the focus. It clicks when Space is released, and keyClick
            // sends both the press and the release.
            focus = find_button(window, QStringLiteral("🔢 Calculer les scénarios"));
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Space);
        }

        // Exactly one: a second announcement would make a screen reader repeat itself or cut off
        // the first.
        QCOMPARE(annonces.size(), 1);
        // The first index is the emission, the second the signal's argument.
        QCOMPARE(annonces[0][0].toString(), annonce);
        // The results are spoken without moving the user: the widget that received the key still
        // has the focus.
        QCOMPARE(QApplication::focusWidget(), focus);
        // The status bar keeps its visible check mark, which the spoken sentence does not contain.
        QVERIFY(window.statusBar()->currentMessage().startsWith(QStringLiteral("✅ ")));
    }

    void a_refused_calculation_announces_nothing()
    {
        MainWindow window;
        // An amount of zero takes the first refusal of calculer_simulation. The window need not be
        // shown, since neither setText nor click depends on it.
        saisir(Acces::montant_input(window), QStringLiteral("0"));
        QSignalSpy annonces(Announcer::of(&window), &Announcer::announced);
        // Must exist before the click: the warning is modal, and click() does not return until
        // something closes it.
        ModalAnswerer reponses;
        find_button(window, QStringLiteral("🔢 CALCULER"))->click();
        // One message proves that the calculation was attempted and refused, so the zero below
        // cannot come from a click that did nothing.
        QCOMPARE(reponses.messages().size(), 1);
        QCOMPARE(annonces.size(), 0);
    }

    // Up and Down change the duration: its item is marked selected and spoken,
    // and the box keeps its name.
    void duration_choice_is_announced()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.findChild<QTabWidget *>()->setCurrentIndex(1);
        QComboBox *duree = Acces::cap_duree_combo(window);
        duree->setFocus();
        // Created after the focus is set, so that the count covers the two key presses alone.
        QSignalSpy annonces(Announcer::of(&window), &Announcer::announced);
        // The box starts on 20 years: Down moves it to 25 and Up brings it back, which gives two
        // announcements in that order.
        QTest::keyClick(duree, Qt::Key_Down);
        QTest::keyClick(duree, Qt::Key_Up);
        QCOMPARE(annonces.size(), 2);
        QCOMPARE(annonces[0][0].toString(), QStringLiteral("25 ans"));
        QCOMPARE(annonces[1][0].toString(), QStringLiteral("20 ans"));

        QAccessibleInterface *boite = QAccessible::queryAccessibleInterface(duree);
        QCOMPARE(boite->text(QAccessible::Name), QStringLiteral("Durée souhaitée"));
        QCOMPARE(boite->text(QAccessible::Value), QStringLiteral("20 ans"));
        // The selection is read from the popup's list, although the popup stays closed. A single
        // selected row means that the item left behind is no longer marked.
        const QModelIndexList choisis = duree->view()->selectionModel()->selectedIndexes();
        QCOMPARE(choisis.size(), 1);
        QCOMPARE(choisis[0].data().toString(), QStringLiteral("20 ans"));
        QCOMPARE(QApplication::focusWidget(), duree);
    }

    // Group titles, menu entries and status messages keep their pictographs on
    // screen and drop them in the names a screen reader reads.
    void names_without_pictographs()
    {
        MainWindow window;
        const auto boites = window.findChildren<QGroupBox *>();
        // A fixed count makes a newly added group box show up here, so that its name gets
        // considered too.
        QCOMPARE(boites.size(), 4);
        for (QGroupBox *boite : boites) {
            // Checks first that the title does contain a pictograph; otherwise the comparison that
            // follows would hold even if no accessible name had been set.
            QVERIFY(without_pictographs(boite->title()) != boite->title());
            QCOMPARE(annonce(boite), without_pictographs(boite->title()));
        }

        QStringList entrees;
        // The actions of the menu bar are the menus themselves; menu() gives the list that drops
        // down from each.
        for (QAction *menu : window.menuBar()->actions()) {
            QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(menu->menu());
            for (int i = 0; i < liste->childCount(); ++i) {
                // Separators are children of the menu too, with another role, and would otherwise
                // add entries to the list.
                if (liste->child(i)->role() == QAccessible::MenuItem)
                    entrees << liste->child(i)->text(QAccessible::Name);
            }
        }
        // The entries of the menus are compared as one list, so their order counts as well as
        // their names.
        QCOMPARE(entrees,
                 QStringList({"Exporter en PDF", "Exporter en Excel", "Quitter",
                              "Visiter " + QString::fromUtf8(WEBSITE_LABEL), "Voir sur GitHub",
                              "À propos"}));

        // Runs the default simulation to put a message with a pictograph in the status bar; the
        // next two checks compare what is shown with what is read.
        find_button(window, QStringLiteral("🔢 CALCULER"))->click();
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("✅ Simulation calculée - Mensualité: 1,450 €"));
        QCOMPARE(annonce(window.statusBar()),
                 QStringLiteral("Simulation calculée - Mensualité: 1,450 €"));
    }

    void fields_announce_their_label_and_unit()
    {
        MainWindow window;
        // One expected field: the name comes from its caption, the description from its unit.
        struct Attendu
        {
            QString nom;
            QString description;
        };
        // Paired with Acces::champs by position: the three fields of the simulation tab, then the
        // three of the capacity tab. A field added or moved in one list must be changed in the
        // other.
        const QList<Attendu> attendus = {
            {QStringLiteral("Montant emprunté"), QStringLiteral("Unité : €")},
            {QStringLiteral("Taux d'intérêt annuel"), QStringLiteral("Unité : %")},
            {QStringLiteral("Revenus mensuels nets (optionnel)"), QStringLiteral("Unité : €")},
            {QStringLiteral("Revenus mensuels nets"), QStringLiteral("Unité : €")},
            {QStringLiteral("Charges mensuelles (crédits en cours)"), QStringLiteral("Unité : €")},
            {QStringLiteral("Taux d'intérêt estimé"), QStringLiteral("Unité : %")},
        };
        const QList<InputField *> champs = Acces::champs(window);
        // A failed QCOMPARE leaves the test, so the loop below cannot index past the expected
        // list.
        QCOMPARE(champs.size(), attendus.size());
        for (int i = 0; i < champs.size(); ++i) {
            QCOMPARE(annonce(champs[i]->input()), attendus[i].nom);
            QCOMPARE(annonce(champs[i]->input(), QAccessible::Description),
                     attendus[i].description);
            // Naming the field must not change what it is: a screen reader still has to present it
            // as an editable text.
            QCOMPARE(QAccessible::queryAccessibleInterface(champs[i]->input())->role(),
                     QAccessible::EditableText);
        }
        // Without a unit there is nothing to describe.
        InputField sans_unite(QStringLiteral("Nombre"));
        QCOMPARE(annonce(sans_unite.input()), QStringLiteral("Nombre"));
        // An empty description and a null one compare equal here, so either passes.
        QCOMPARE(annonce(sans_unite.input(), QAccessible::Description), QString());
    }

    void cards_announce_their_title_with_their_value()
    {
        MainWindow window;
        // The starting texts, in the order of Acces::cartes: four cards of the simulation tab,
        // then two of the capacity tab. The name of a value joins the card's title and the value,
        // so the number is not read without its meaning.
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
            QCOMPARE(annonce(cartes[i]->value_label()), avant[i]);
        // The small caption under the payment is read as the description of the value, apart from
        // its name.
        QCOMPARE(annonce(cartes[0]->value_label(), QAccessible::Description),
                 QStringLiteral("Hors assurance"));
        // The card as a whole bears its title alone; the number belongs to the label inside it.
        QCOMPARE(annonce(cartes[0]), QStringLiteral("Mensualité"));

        // Both calculations run on the default inputs, so the names read next must have followed
        // the new values.
        find_button(window, QStringLiteral("🔢 CALCULER"))->click();
        find_button(window, QStringLiteral("🔢 CALCULER MA CAPACITÉ"))->click();
        // The ratio has a point here because the name repeats the text of the card; the spoken
        // summary writes 36,2 % with a comma.
        const QStringList apres = {
            QStringLiteral("Mensualité : 1 450 €"),
            QStringLiteral("Coût total du crédit : 347 976 €"),
            QStringLiteral("Coût des intérêts : 97 976 €"),
            QStringLiteral("Taux d'endettement : 36.2 %"),
            QStringLiteral("Capacité d'emprunt maximale : 241 396 €"),
            QStringLiteral("Mensualité maximale : 1 400 €"),
        };
        for (int i = 0; i < cartes.size(); ++i)
            QCOMPARE(annonce(cartes[i]->value_label()), apres[i]);
    }

    void controls_have_french_names_without_pictographs_data()
    {
        // texte is the visible text by which the button is found, nom the name a screen reader
        // should read. The two may differ by more than the pictograph: "CALCULER" becomes
        // "Calculer la simulation".
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("nom");
        // The banner shows the site's label in lower case, while its accessible name keeps the
        // label's own capitals.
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
        QPushButton *b = find_button(window, texte);
        // Stops here when the visible text has changed and no button is found, before the pointer
        // is used.
        QVERIFY(b);
        QCOMPARE(annonce(b), nom);
        QCOMPARE(b->text(), texte);  // the visible text stays as it was
    }

    // What UI Automation's Value pattern reads on Windows: Qt's provider offers it
    // on every control but static text and hands on the control's accessible
    // value; the RangeValue pattern reads the value interface (Qt 6.4.2 and
    // 6.8.2). Wine's client reads neither, so they are checked here, under Wine too.
    void fields_slider_and_combo_read_their_values()
    {
        MainWindow window;
        // The starting values in the order of Acces::champs. The empty fifth one is the monthly
        // charges, which have no default, and the unit is not part of a value.
        const QStringList attendues = {"250000", "3.5", "4000", "4000", "", "3.5"};
        const QList<InputField *> champs = Acces::champs(window);
        for (qsizetype i = 0; i < champs.size(); ++i) {
            QAccessibleInterface *champ
                = QAccessible::queryAccessibleInterface(champs[i]->input());
            QCOMPARE(champ->role(), QAccessible::EditableText);
            QCOMPARE(champ->text(QAccessible::Value), attendues[i]);
        }
        // The value is read again after a change, to show that it follows the field and is not a
        // copy of the starting text.
        saisir(Acces::montant_input(window), QStringLiteral("180000"));
        QCOMPARE(annonce(Acces::montant_input(window)->input(), QAccessible::Value),
                 QStringLiteral("180000"));
        saisir(Acces::cap_charges_input(window), QStringLiteral("500"));
        QCOMPARE(annonce(Acces::cap_charges_input(window)->input(), QAccessible::Value),
                 QStringLiteral("500"));

        QAccessibleInterface *glissiere
            = QAccessible::queryAccessibleInterface(Acces::duree_slider(window));
        QCOMPARE(glissiere->role(), QAccessible::Slider);
        // Moved away from the starting 20, so that the next check reads a value that has really
        // changed.
        Acces::duree_slider(window)->setValue(25);
        QCOMPARE(glissiere->valueInterface()->currentValue().toInt(), 25);
        // The bounds are those that create_simulation_tab gives the slider, in years.
        QCOMPARE(glissiere->valueInterface()->minimumValue().toInt(), 5);
        QCOMPARE(glissiere->valueInterface()->maximumValue().toInt(), 30);

        QAccessibleInterface *boite
            = QAccessible::queryAccessibleInterface(Acces::cap_duree_combo(window));
        QCOMPARE(boite->role(), QAccessible::ComboBox);
        // Compared with the box's own first item, not a fixed text, so the check holds whatever
        // durations the list offers.
        Acces::cap_duree_combo(window)->setCurrentIndex(0);
        QCOMPARE(boite->text(QAccessible::Value), Acces::cap_duree_combo(window)->itemText(0));
    }

    void slider_combo_tables_and_tabs_are_named()
    {
        MainWindow window;
        QCOMPARE(annonce(Acces::duree_slider(window)), QStringLiteral("Durée du prêt"));
        QCOMPARE(annonce(Acces::duree_slider(window), QAccessible::Description),
                 QStringLiteral("En années, de 5 à 30"));
        QAccessibleInterface *glissiere
            = QAccessible::queryAccessibleInterface(Acces::duree_slider(window));
        // Checked before use: valueInterface() returns null for an object that has no numeric
        // value.
        QVERIFY(glissiere->valueInterface());
        QCOMPARE(glissiere->valueInterface()->currentValue().toInt(), 20);
        // A combo box announces its current item; its caption is its label relation.
        QCOMPARE(Acces::cap_duree_combo(window)->accessibleName(),
                 QStringLiteral("Durée souhaitée"));
        QCOMPARE(annonce(Acces::cap_duree_combo(window), QAccessible::Value),
                 QStringLiteral("20 ans"));
        // Each relation is a pair of an interface and the kind of link; the interface is that of
        // the caption. The caption on screen ends with a colon, which the accessible name of the
        // box leaves out.
        const auto etiquettes
            = QAccessible::queryAccessibleInterface(Acces::cap_duree_combo(window))
                  ->relations(QAccessible::Label);
        QVERIFY(std::any_of(etiquettes.begin(), etiquettes.end(), [](const auto &relation) {
            return relation.first->text(QAccessible::Name) == QStringLiteral("Durée souhaitée:");
        }));
        QCOMPARE(annonce(Acces::comparison_table(window)), QStringLiteral("Scénarios à comparer"));
        QCOMPARE(annonce(Acces::amort_table(window)), QStringLiteral("Tableau d'amortissement"));

        // The names are read from the tab bar, not from the pages.
        QTabBar *onglets = window.findChild<QTabWidget *>()->tabBar();
        QAccessibleInterface *barre = QAccessible::queryAccessibleInterface(onglets);
        QStringList noms;
        for (int i = 0; i < barre->childCount(); ++i) {
            // The tab bar's scroll buttons are children as well, so the role is what picks out the
            // tabs.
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
        window.show();
        window.activateWindow();
        // Tab moves the focus only in an active window, so the rest of the test depends on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *onglets = window.findChild<QTabWidget *>();

        // Focuses depart, presses Tab pas times and returns the widgets that had the focus, the
        // start included: 4 presses give 5 widgets. Each press goes to the widget focused at that
        // moment, so a wrong turn or a field that keeps the focus shows in the list.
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
        auto *calculer = find_button(window, QStringLiteral("🔢 CALCULER"));
        // The slider is a single stop between the rate and the income, and the walk ends on the
        // button.
        QCOMPARE(parcours(Acces::montant_input(window)->input(), 4),
                 QList<QWidget *>({Acces::montant_input(window)->input(),
                                   Acces::taux_input(window)->input(), Acces::duree_slider(window),
                                   Acces::revenus_input(window)->input(), calculer}));
        // The slider moves by keys too.
        QTest::keyClick(Acces::duree_slider(window), Qt::Key_Right);
        // One press of Right is one year: 20 becomes 21. The Left that follows restores 20, which
        // the expected payment and the row count of the amortization table further down both rely
        // on.
        QCOMPARE(Acces::duree_slider(window)->value(), 21);
        QTest::keyClick(Acces::duree_slider(window), Qt::Key_Left);
        // The focused button receives Return itself. The other pages try Space and Enter, so the
        // three keys are spread over the three calculate buttons.
        QTest::keyClick(calculer, Qt::Key_Return);
        QCOMPARE(Acces::mensualite_card(window)->value_label()->text(), QStringLiteral("1 450 €"));

        // Ctrl+Tab reaches the capacity tab; Space runs its button.
        QTest::keyClick(onglets, Qt::Key_Tab, Qt::ControlModifier);
        // The key was sent to the tab widget, which moves on by one page from the simulation.
        QCOMPARE(onglets->currentIndex(), 1);
        auto *capacite = find_button(window, QStringLiteral("🔢 CALCULER MA CAPACITÉ"));
        auto *site = find_button(window,
                                 QStringLiteral("🌐 Simulation plus détaillée sur ")
                                     + QString::fromUtf8(WEBSITE_LABEL));
        // Five presses: three fields, the duration box and the calculate button lead to the link
        // button, which is reached but not pressed.
        QCOMPARE(parcours(Acces::cap_revenus_input(window)->input(), 5),
                 QList<QWidget *>({Acces::cap_revenus_input(window)->input(),
                                   Acces::cap_charges_input(window)->input(),
                                   Acces::cap_taux_input(window)->input(),
                                   Acces::cap_duree_combo(window), capacite, site}));
        // As for the slider, the change is undone by the Up that follows, because 241 396 € is the
        // result for 20 years.
        QTest::keyClick(Acces::cap_duree_combo(window), Qt::Key_Down);
        QCOMPARE(Acces::cap_duree_combo(window)->currentText(), QStringLiteral("25 ans"));
        QTest::keyClick(Acces::cap_duree_combo(window), Qt::Key_Up);
        // The walk left the focus on the link button, so it goes back to the calculate button
        // before Space is pressed.
        capacite->setFocus(Qt::TabFocusReason);
        QTest::keyClick(capacite, Qt::Key_Space);
        QCOMPARE(Acces::capacite_card(window)->value_label()->text(), QStringLiteral("241 396 €"));

        // Comparison: the arrow keys move between cells, Tab leaves the table for
        // its button; Enter runs it.
        onglets->setCurrentIndex(2);
        auto *scenarios = find_button(window, QStringLiteral("🔢 Calculer les scénarios"));
        Acces::comparison_table(window)->setFocus(Qt::TabFocusReason);
        // A known starting cell: Right then Down must lead from (0, 0) to (1, 1).
        Acces::comparison_table(window)->setCurrentCell(0, 0);
        QTest::keyClick(Acces::comparison_table(window), Qt::Key_Right);
        QTest::keyClick(Acces::comparison_table(window), Qt::Key_Down);
        QCOMPARE(Acces::comparison_table(window)->currentRow(), 1);
        QCOMPARE(Acces::comparison_table(window)->currentColumn(), 1);
        // A single Tab must reach the button. If the table used Tab to go from cell to cell, the
        // focus would still be in it.
        QCOMPARE(parcours(Acces::comparison_table(window), 1),
                 QList<QWidget *>({Acces::comparison_table(window), scenarios}));
        // Key_Enter is the key of the numeric keypad, which Qt tells apart from Key_Return.
        QTest::keyClick(scenarios, Qt::Key_Enter);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("✅ Comparaison calculée"));

        // Amortization: Tab leaves the filled table for both exports;
        // Return opens the PDF notice.
        onglets->setCurrentIndex(3);
        auto *pdf = find_button(window, QStringLiteral("📄 Exporter en PDF"));
        auto *excel = find_button(window, QStringLiteral("📊 Exporter en Excel"));
        // The simulation run earlier in this test filled the table with one row a month, 20 × 12 =
        // 240; had the slider stayed on 21 there would be 252.
        QCOMPARE(Acces::amort_table(window)->rowCount(), 240);
        // Gives the table a current cell in a filled row, so that Tab would have somewhere to go
        // inside it if it did not leave.
        Acces::amort_table(window)->setCurrentCell(0, 0);
        QCOMPARE(parcours(Acces::amort_table(window), 2),
                 QList<QWidget *>({Acces::amort_table(window), pdf, excel}));
        // In place before the key press, since the notice is modal and would otherwise block the
        // test.
        ModalAnswerer reponses;
        QTest::keyClick(pdf, Qt::Key_Return);
        QCOMPARE(reponses.messages().size(), 1);
        // The title tells the PDF notice from another message box that the key might have opened.
        QCOMPARE(reponses.messages()[0].titre, QStringLiteral("Export PDF"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
