/*
 * Checks two widgets, InputField and ResultCard, from the outside: their layouts, child labels,
 * style sheet text, and the values they read and show. Control starts in the generated main at the
 * end, which runs the private slots; a slot whose name ends in _data fills a table first, and the
 * slot of the same name then runs once per row. Style texts pass through declarations() or regle()
 * in most comparisons, so white space may change freely while the order and content of the
 * declarations may not. Expected colours come mostly from the COLORS table. The slots share no
 * widget, so they can run singly or in another order.
 */
#include "colors.h"
#include "input_field.h"
#include "qt_string.h"
#include "result_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {

// The declarations of a style text, in order, each as "property: value" with its
// white space normalised: "color:#FFF ;font-size: 12px" gives
// {"color: #FFF", "font-size: 12px"}.
QStringList declarations(const QString &style)
{
    QStringList liste;
    for (const QString &morceau : style.split(u';', Qt::SkipEmptyParts)) {
        // Cuts at the first colon, so a value that itself contains a colon stays whole.
        const qsizetype deux_points = morceau.indexOf(u':');
        if (deux_points < 0) {
            // Text without a colon is kept as it is, so that a stray fragment makes the comparison
            // fail instead of vanishing. A blank piece, such as the line feed after the last ";",
            // is dropped.
            if (!morceau.trimmed().isEmpty())
                liste << morceau.simplified();
            continue;
        }
        liste << morceau.left(deux_points).simplified() + QStringLiteral(": ")
                + morceau.mid(deux_points + 1).simplified();
    }
    return liste;
}

// A style text of one rule: its selector, and the declarations of its block.
struct Regle
{
    QString selecteur;
    QStringList declarations;
};

// Takes the text between the first "{" and the last "}": "QFrame#a { color: red; }" gives
// selecteur "QFrame#a" and the one declaration "color: red". Any other shape gives an empty Regle,
// which then fails the comparison with the expected selector. A second rule is not split off: its
// selector and braces end up inside the declarations.
Regle regle(const QString &style)
{
    const qsizetype ouvrante = style.indexOf(u'{');
    const qsizetype fermante = style.lastIndexOf(u'}');
    // A missing "}" gives -1, which is below ouvrante and so caught by the second test. Anything
    // but white space after the last "}" is refused too.
    if (ouvrante < 0 || fermante < ouvrante || !style.mid(fermante + 1).trimmed().isEmpty())
        return {};
    return {style.left(ouvrante).simplified(),
            declarations(style.mid(ouvrante + 1, fermante - ouvrante - 1))};
}

// Widgets placed in a nested layout are still direct children of the widget that holds the outer
// layout, so a unit label counts here although it sits in the inner row. The empty name matches
// every label.
QList<QLabel *> labels(const QWidget &widget)
{
    return widget.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

class WidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void champ_premier_texte_data();
    void champ_premier_texte();
    void champ_lecture_du_texte_tape_data();
    void champ_lecture_du_texte_tape();
    void champ_set_value_data();
    void champ_set_value();
    void champ_mise_en_page();
    void champ_avec_unite();
    void champ_sans_unite();
    void carte_mise_en_page();
    void carte_labels_data();
    void carte_labels();
    void carte_couleur_data();
    void carte_couleur();
    void carte_set_value_change_le_texte_seulement();
    void carte_set_value_color_data();
    void carte_set_value_color();
    void parent_donne_au_constructeur();
};

void WidgetsTest::champ_premier_texte_data()
{
    // Each QFETCH names a column by this exact text and type, and a row streams its values in the
    // order of the columns.
    QTest::addColumn<double>("defaut");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<double>("valeur");
    QTest::newRow("0: empty") << 0.0 << QString() << 0.0;
    // The expected 0.0 would also match -0.0 in QCOMPARE; the signbit check in champ_premier_texte
    // is what tells the two apart.
    QTest::newRow("-0: empty") << -0.0 << QString() << 0.0;
    QTest::newRow("250000") << 250000.0 << QStringLiteral("250000") << 250000.0;
    QTest::newRow("4000") << 4000.0 << QStringLiteral("4000") << 4000.0;
    QTest::newRow("3.5") << 3.5 << QStringLiteral("3.5") << 3.5;
    // The constructor's default is written without separators, whereas set_value groups digits by
    // three, as champ_set_value_data expects.
    QTest::newRow("1234567: not grouped") << 1234567.0 << QStringLiteral("1234567") << 1234567.0;
}

void WidgetsTest::champ_premier_texte()
{
    QFETCH(double, defaut);
    QFETCH(QString, texte);
    QFETCH(double, valeur);
    const InputField champ(QStringLiteral("Montant"), QStringLiteral("€"), defaut);
    QCOMPARE(champ.input()->text(), texte);
    QCOMPARE(champ.value(), valeur);
    QVERIFY(!std::signbit(champ.value()));
}

// The expected values follow the rules of lire_nombre: spaces are dropped, "," becomes ".", and a
// text that is not a number from end to end reads as 0.
void WidgetsTest::champ_lecture_du_texte_tape_data()
{
    QTest::addColumn<QString>("tape");
    QTest::addColumn<double>("valeur");
    QTest::newRow("250 000") << QStringLiteral("250 000") << 250000.0;
    QTest::newRow("3,5") << QStringLiteral("3,5") << 3.5;
    QTest::newRow("-5") << QStringLiteral("-5") << -5.0;
    // The decimal order is 400, beyond the largest double (about 1.8e308), so the reading
    // overflows to infinity instead of falling back to 0.
    QTest::newRow("1e400") << QStringLiteral("1e400") << std::numeric_limits<double>::infinity();
    // The number in front does not count: one character outside the grammar makes the whole text
    // unreadable.
    QTest::newRow("250 000 €") << QStringLiteral("250 000 €") << 0.0;
    QTest::newRow("3.5%") << QStringLiteral("3.5%") << 0.0;
    QTest::newRow("abc") << QStringLiteral("abc") << 0.0;
    // Non-ASCII text reaches the reading as UTF-8 and stays unreadable.
    QTest::newRow("fullwidth 5") << QStringLiteral("\uff15") << 0.0;
    // The escape takes exactly four hexadecimal digits, so this is 250, U+00A0, then 000. That
    // space is not U+0020 and stays in the text, which makes it unreadable.
    QTest::newRow("no-break space") << QStringLiteral("250\u00a0000") << 0.0;
}

void WidgetsTest::champ_lecture_du_texte_tape()
{
    QFETCH(QString, tape);
    QFETCH(double, valeur);
    InputField champ(QStringLiteral("Montant"));
    champ.input()->setText(tape);
    QCOMPARE(champ.value(), valeur);
    QCOMPARE(champ.value(), valeur);  // reading changes nothing
    // The text must stay as typed: value() may not normalise "3,5" to "3.5" in the field.
    QCOMPARE(champ.input()->text(), tape);
}

void WidgetsTest::champ_set_value_data()
{
    QTest::addColumn<double>("valeur");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<double>("relu");
    // A tie goes to the even neighbour: 1234.5 gives 1234, where rounding half up would give 1235.
    // The row 1235.5 goes up to 1236 by the same rule. The column relu holds what value() reads
    // back, so the decimals are lost for good.
    QTest::newRow("1234.5") << 1234.5 << QStringLiteral("1 234") << 1234.0;
    QTest::newRow("250000") << 250000.0 << QStringLiteral("250 000") << 250000.0;
    QTest::newRow("-1234.6") << -1234.6 << QStringLiteral("-1 235") << -1235.0;
    QTest::newRow("1235.5") << 1235.5 << QStringLiteral("1 236") << 1236.0;
}

void WidgetsTest::champ_set_value()
{
    QFETCH(double, valeur);
    QFETCH(QString, texte);
    QFETCH(double, relu);
    // Starts from a non-empty field, so the test also shows that set_value replaces the earlier
    // text.
    InputField champ(QStringLiteral("Montant"), QStringLiteral("€"), 3.5);
    champ.set_value(valeur);
    QCOMPARE(champ.input()->text(), texte);
    QCOMPARE(champ.value(), relu);
}

void WidgetsTest::champ_mise_en_page()
{
    const InputField champ(QStringLiteral("Taux d'intérêt annuel"), QStringLiteral("%"), 3.5);

    auto *vertical = qobject_cast<QVBoxLayout *>(champ.layout());
    // A cast to the wrong type gives null, and a failed QVERIFY leaves the slot at once, so the
    // lines below can use the pointer.
    QVERIFY(vertical);
    QCOMPARE(vertical->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(vertical->spacing(), 5);
    QCOMPARE(vertical->count(), 2);

    auto *titre = qobject_cast<QLabel *>(vertical->itemAt(0)->widget());
    QVERIFY(titre);
    QCOMPARE(titre->text(), QStringLiteral("Taux d'intérêt annuel"));
    QCOMPARE(declarations(titre->styleSheet()),
             QStringList({QStringLiteral("color: ") + to_qstring(COLORS["text_secondary"]),
                          QStringLiteral("font-size: 12px"), QStringLiteral("font-weight: bold")}));

    // The second item is a layout, not a widget, hence layout() where the title above used
    // widget().
    auto *horizontal = qobject_cast<QHBoxLayout *>(vertical->itemAt(1)->layout());
    QVERIFY(horizontal);
    QCOMPARE(horizontal->spacing(), 0);
    QCOMPARE(horizontal->itemAt(0)->widget(), champ.input());
    // The comparison is exact: a vertical flag added to the alignment would make it fail.
    QCOMPARE(champ.input()->alignment(), Qt::AlignRight);
}

void WidgetsTest::champ_avec_unite()
{
    const InputField champ(QStringLiteral("Montant"), QStringLiteral("€"), 250000);
    QCOMPARE(labels(champ).size(), 2);

    auto *horizontal = qobject_cast<QHBoxLayout *>(champ.layout()->itemAt(1)->layout());
    QVERIFY(horizontal);
    QCOMPARE(horizontal->count(), 2);
    auto *unite = qobject_cast<QLabel *>(horizontal->itemAt(1)->widget());
    QVERIFY(unite);  // right of the line edit
    QCOMPARE(unite->text(), QStringLiteral("€"));
    // The unit has its right corners rounded and the line edit has its right corners squared; with
    // the row's spacing of 0 the two read as one box. A change to one side needs the matching
    // change on the other.
    QCOMPARE(declarations(unite->styleSheet()),
             QStringList({QStringLiteral("background-color: ") + to_qstring(COLORS["border"]),
                          QStringLiteral("padding: 10px 15px"),
                          QStringLiteral("border-top-right-radius: 8px"),
                          QStringLiteral("border-bottom-right-radius: 8px"),
                          QStringLiteral("font-weight: bold")}));
    QCOMPARE(declarations(champ.input()->styleSheet()),
             QStringList({QStringLiteral("border-top-right-radius: 0"),
                          QStringLiteral("border-bottom-right-radius: 0")}));
}

void WidgetsTest::champ_sans_unite()
{
    const InputField champ(QStringLiteral("Revenus nets mensuels"), QString(), 4000);
    QCOMPARE(labels(champ).size(), 1);
    QCOMPARE(labels(champ).first()->text(), QStringLiteral("Revenus nets mensuels"));
    auto *horizontal = qobject_cast<QHBoxLayout *>(champ.layout()->itemAt(1)->layout());
    QVERIFY(horizontal);
    QCOMPARE(horizontal->count(), 1);
    // Without a unit the line edit has no neighbour to join, so it gets no corner overrides of its
    // own.
    QVERIFY(champ.input()->styleSheet().isEmpty());
    QCOMPARE(champ.input()->text(), QStringLiteral("4000"));
}

void WidgetsTest::carte_mise_en_page()
{
    const ResultCard carte(QStringLiteral("Mensualité"), QStringLiteral("0 €"),
                           QStringLiteral("par mois"), to_qstring(COLORS["secondary"]));
    // The card's style rule selects QFrame#resultCard, so a different object name would leave the
    // card without its background and border.
    QCOMPARE(carte.objectName(), QStringLiteral("resultCard"));

    auto *vertical = qobject_cast<QVBoxLayout *>(carte.layout());
    QVERIFY(vertical);
    QCOMPARE(vertical->contentsMargins(), QMargins(20, 15, 20, 15));
    // Spacing left to Qt: the same as a fresh layout's on a fresh frame.
    QFrame temoin;
    const QVBoxLayout *defaut = new QVBoxLayout(&temoin);
    // The default spacing depends on the platform style, so it is measured here instead of written
    // as a number.
    QCOMPARE(vertical->spacing(), defaut->spacing());

    // Title, value, subtitle, from top to bottom.
    QCOMPARE(vertical->count(), 3);
    auto *titre = qobject_cast<QLabel *>(vertical->itemAt(0)->widget());
    auto *sous_titre = qobject_cast<QLabel *>(vertical->itemAt(2)->widget());
    QVERIFY(titre && sous_titre);
    // Compares pointers: value_label() must be the very label shown in the middle, since later
    // changes go through it.
    QCOMPARE(vertical->itemAt(1)->widget(), carte.value_label());
    QCOMPARE(titre->text(), QStringLiteral("Mensualité"));
    QCOMPARE(carte.value_label()->text(), QStringLiteral("0 €"));
    QCOMPARE(sous_titre->text(), QStringLiteral("par mois"));

    const QString secondaire = QStringLiteral("color: ") + to_qstring(COLORS["text_secondary"]);
    QCOMPARE(declarations(titre->styleSheet()),
             QStringList({secondaire, QStringLiteral("font-size: 12px")}));
    QCOMPARE(declarations(sous_titre->styleSheet()),
             QStringList({secondaire, QStringLiteral("font-size: 11px")}));
}

void WidgetsTest::carte_labels_data()
{
    QTest::addColumn<QString>("sous_titre");
    // One number serves for both labels and layout items: 2 for title and value, 3 with a
    // subtitle.
    QTest::addColumn<int>("nombre");
    QTest::newRow("without subtitle") << QString() << 2;
    QTest::newRow("empty subtitle") << QStringLiteral("") << 2;
    QTest::newRow("with subtitle") << QStringLiteral("sur 20 ans") << 3;
}

void WidgetsTest::carte_labels()
{
    QFETCH(QString, sous_titre);
    QFETCH(int, nombre);
    const ResultCard carte(QStringLiteral("Coût total"), QStringLiteral("0 €"), sous_titre);
    QCOMPARE(labels(carte).size(), nombre);
    // Equal counts also rule out a leftover layout item, such as a spacer, where the subtitle
    // would have been.
    QCOMPARE(carte.layout()->count(), nombre);
}

void WidgetsTest::carte_couleur_data()
{
    // Separates a colour argument left out from an empty one passed in; both must fall back to the
    // primary colour.
    QTest::addColumn<bool>("avec_couleur");
    QTest::addColumn<QString>("couleur_donnee");
    QTest::addColumn<QString>("accent");
    const QString primaire = to_qstring(COLORS["primary"]);
    QTest::newRow("missing") << false << QString() << primaire;
    QTest::newRow("empty") << true << QString() << primaire;
    QTest::newRow("secondary") << true << to_qstring(COLORS["secondary"])
                               << to_qstring(COLORS["secondary"]);
    QTest::newRow("error") << true << to_qstring(COLORS["error"]) << to_qstring(COLORS["error"]);
}

void WidgetsTest::carte_couleur()
{
    QFETCH(bool, avec_couleur);
    QFETCH(QString, couleur_donnee);
    QFETCH(QString, accent);
    // A QObject cannot be copied or moved. This compiles because both branches are temporaries of
    // the same type, which C++17 builds directly in carte.
    const ResultCard carte = avec_couleur
        ? ResultCard(QStringLiteral("Taux"), QStringLiteral("0 %"), QString(), couleur_donnee)
        : ResultCard(QStringLiteral("Taux"), QStringLiteral("0 %"));

    const Regle style = regle(carte.styleSheet());
    // QLabel derives from QFrame, so a plain QFrame selector would also put the background and
    // border on the card's labels; the object name limits the rule to the card.
    QCOMPARE(style.selecteur, QStringLiteral("QFrame#resultCard"));
    // The order matters here: "border" sets all four sides, so "border-left" has to follow it or
    // the accent stripe would be overwritten.
    QCOMPARE(style.declarations,
             QStringList({QStringLiteral("background-color: ") + to_qstring(COLORS["surface"]),
                          QStringLiteral("border: 1px solid ") + to_qstring(COLORS["border"]),
                          QStringLiteral("border-radius: 12px"),
                          QStringLiteral("border-left: 4px solid ") + accent}));
    QCOMPARE(declarations(carte.value_label()->styleSheet()),
             QStringList({QStringLiteral("color: ") + accent, QStringLiteral("font-size: 28px"),
                          QStringLiteral("font-weight: bold")}));
}

void WidgetsTest::carte_set_value_change_le_texte_seulement()
{
    ResultCard carte(QStringLiteral("Mensualité"), QStringLiteral("0 €"), QString(),
                     to_qstring(COLORS["accent"]));
    const QString style_carte = carte.styleSheet();
    const QString style_valeur = carte.value_label()->styleSheet();

    carte.set_value(QStringLiteral("1 450 €"));
    QCOMPARE(carte.value_label()->text(), QStringLiteral("1 450 €"));
    // A second call shows that the text is replaced, not appended to.
    carte.set_value(QStringLiteral("36.2 %"));
    QCOMPARE(carte.value_label()->text(), QStringLiteral("36.2 %"));

    QCOMPARE(carte.value_label()->styleSheet(), style_valeur);
    QCOMPARE(carte.styleSheet(), style_carte);
    QCOMPARE(labels(carte).size(), 2);
}

void WidgetsTest::carte_set_value_color_data()
{
    QTest::addColumn<QString>("couleur");
    // Compared as exact text, down to the spaces and the last ";", without declarations(). The
    // colours are written out, so these rows also fail if the palette entry changes.
    QTest::addColumn<QString>("style");
    // The debt-ratio card of the simulation tab, at or below the ceiling and above.
    QTest::newRow("success") << to_qstring(
        COLORS["success"]) << QStringLiteral("color: #22C55E; font-size: 28px; font-weight: bold;");
    QTest::newRow("error") << to_qstring(COLORS["error"])
                           << QStringLiteral("color: #EF4444; font-size: 28px; font-weight: bold;");
}

// Only the value's colour changes: its text, the card's border and the other labels
// keep theirs.
void WidgetsTest::carte_set_value_color()
{
    QFETCH(QString, couleur);
    QFETCH(QString, style);
    // The starting colour differs from both rows, so a call that did nothing would fail.
    ResultCard carte(QStringLiteral("Taux d'endettement"), QStringLiteral("36.2 %"),
                     QStringLiteral("Max recommandé: 35%"), to_qstring(COLORS["warning"]));
    const QString style_carte = carte.styleSheet();
    QStringList styles_autres;
    // Leaves the title and the subtitle, in child order; the same loop after the call gives a list
    // that can be compared entry by entry.
    for (QLabel *label : labels(carte)) {
        if (label != carte.value_label())
            styles_autres << label->styleSheet();
    }

    carte.set_value_color(couleur);
    QCOMPARE(carte.value_label()->styleSheet(), style);
    QCOMPARE(carte.value_label()->text(), QStringLiteral("36.2 %"));
    QCOMPARE(carte.styleSheet(), style_carte);
    // The stripe keeps the colour given to the constructor, so after set_value_color the stripe
    // and the value may differ in colour.
    QVERIFY(style_carte.contains(QStringLiteral("border-left: 4px solid #EAB308")));
    QStringList styles_apres;
    for (QLabel *label : labels(carte)) {
        if (label != carte.value_label())
            styles_apres << label->styleSheet();
    }
    QCOMPARE(styles_apres, styles_autres);
}

// A parent given to the constructor owns the widget, which is then no window.
void WidgetsTest::parent_donne_au_constructeur()
{
    QWidget parent;
    // Neither widget is deleted here: the destructor of parent, at the end of the slot, deletes
    // its children.
    auto *champ = new InputField(QStringLiteral("Montant"), QStringLiteral("€"), 250000, &parent);
    auto *carte = new ResultCard(QStringLiteral("Mensualité"), QStringLiteral("0 €"), QString(),
                                 QString(), &parent);
    QCOMPARE(champ->parentWidget(), &parent);
    QCOMPARE(carte->parentWidget(), &parent);
    QVERIFY(!champ->isWindow());
    QVERIFY(!carte->isWindow());
    // Comparing whole lists also rules out a second widget of the same type under the parent.
    QCOMPARE(parent.findChildren<InputField *>(), QList<InputField *>({champ}));
    QCOMPARE(parent.findChildren<ResultCard *>(), QList<ResultCard *>({carte}));
    QCOMPARE(champ->input()->text(), QStringLiteral("250000"));

    const InputField seul(QStringLiteral("Montant"));
    const ResultCard seule(QStringLiteral("Mensualité"), QStringLiteral("0 €"));
    QCOMPARE(seul.parentWidget(), nullptr);
    QCOMPARE(seule.parentWidget(), nullptr);
}

// Supplies main and creates the QApplication that widgets need before they are built. The moc file
// comes after it because the class, declared in a .cpp file, must be complete before its generated
// code.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
