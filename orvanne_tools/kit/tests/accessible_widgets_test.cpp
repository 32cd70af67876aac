// The kit's accessible interfaces, called directly: every text query returns, and
// returns what Qt's own gives wherever Qt's returns; names without pictographs.
#include "accessible.h"
#include "accessible_factory.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An interface of the factory, registered as Qt registers its own, and deleted
// with the holder.
class Made
{
public:
    // A class name the factory does not serve gives a null interface; the identifier is then 0 and
    // nothing is registered. Tests check the holder with QVERIFY before they use it.
    Made(const QString &class_name, QObject *object)
        : made(make_accessible_interface(class_name, object))
        , id(made != nullptr ? QAccessible::registerAccessibleInterface(made) : 0)
    { }
    ~Made()
    {
        // Registration hands the interface to Qt's cache, so it is deleted through its identifier,
        // not with delete. A null one was never registered.
        if (made != nullptr)
            QAccessible::deleteAccessibleInterface(id);
    }
    // A copy would delete the same identifier a second time.
    Made(const Made &) = delete;
    Made &operator=(const Made &) = delete;

    QAccessibleInterface *operator->() const { return made; }
    QAccessibleInterface *get() const { return made; }
    explicit operator bool() const { return made != nullptr; }

private:
    // Declared before `id`, whose initialiser reads it: members are initialised in the order of
    // declaration.
    QAccessibleInterface *made;
    QAccessible::Id id;
};

// What one text query gave: the text and the bounds it wrote. The comparison takes all three, so
// the same text at other offsets counts as a different answer.
struct Answer
{
    QString text;
    int start;
    int end;
    bool operator==(const Answer &) const = default;
};

using Query
    = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;

// Both bounds start at -3, which is no offset and neither of the special values -1 and -2. A query
// that leaves a bound unwritten thus shows it, and two interfaces that both leave it still compare
// equal.
Answer ask(const QAccessibleTextInterface *text, Query query, int offset,
           QAccessible::TextBoundaryType type)
{
    Answer answer {QString(), -3, -3};
    answer.text = (text->*query)(offset, type, &answer.start, &answer.end);
    return answer;
}

constexpr QAccessible::TextBoundaryType boundaries[] = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary,
};

// A query with the name printed when its answers differ. The pointer is to a virtual method, so
// the same entry runs the kit's code or Qt's, depending on the interface it is called on.
struct NamedQuery
{
    const char *name;
    Query query;
};
constexpr NamedQuery queries[] = {
    {"before", &QAccessibleTextInterface::textBeforeOffset},
    {"at", &QAccessibleTextInterface::textAtOffset},
    {"after", &QAccessibleTextInterface::textAfterOffset},
};

// Where Qt's own query never returns (6.4.2 and 6.8.2; qt_text_faults_test tells
// when it does): the word or sentence at the end.
bool freezes_qt(int offset, int length, QAccessible::TextBoundaryType type, Query query)
{
    // For "250000", of length 6, the word at 6 or at -1 (the end) is left out, while the word at 5
    // is still asked. An empty text leaves nothing out.
    return query == &QAccessibleTextInterface::textAtOffset && length > 0
        && (offset == length || offset == -1)
        && (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary);
}

// Runs `sweep` in a child process and gives its exit status, or -1 when it has
// not ended within the time limit: a query that loops shows as a time-out.
int in_child(const std::function<int()> &sweep, int seconds)
{
    // The child has its own copy of the widgets and interfaces, so the sweep can use them as they
    // stand. It leaves through _exit, which runs no destructors or exit handlers of the parent's
    // test run.
    const pid_t child = fork();
    if (child == 0)
        _exit(sweep());
    int status = 0;
    // Twenty polls of 50 ms make a second: a limit of 10 gives 200 polls.
    for (int waited = 0; waited < seconds * 20; ++waited) {
        // WNOHANG gives 0 while the child still runs. A child killed by a signal gives 128 plus
        // its number, so a segmentation fault (11) gives 139 and cannot pass for the 0 of a good
        // sweep.
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(50'000);
    }
    // A looping child would never end by itself. The second wait blocks until it is gone, so no
    // zombie is left behind.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

}  // namespace

class AccessibleWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    // Switched on by hand, so the tests do not depend on a running screen reader to do it.
    void initTestCase() { QAccessible::setActive(true); }

    // The second column is the word expected at the very end. A point between digits does not
    // split "3.5", but a trailing point is a word of its own, and the space in "1 234" leaves
    // "234".
    void text_queries_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("dernier_mot");
        QTest::newRow("amount") << "250000"
                                << "250000";
        QTest::newRow("rate") << "3.5"
                              << "3.5";
        QTest::newRow("grouped") << "1 234"
                                 << "234";
        QTest::newRow("trailing point") << "3."
                                        << ".";
        QTest::newRow("words") << "Deux mots. Une phrase"
                               << "phrase";
        QTest::newRow("empty") << ""
                               << "";
    }

    // Every query at every offset and boundary returns; wherever Qt's own returns,
    // the answer is Qt's; at the end, the word that ends the text.
    void text_queries()
    {
        QFETCH(QString, texte);
        QFETCH(QString, dernier_mot);
        // Two edits with the same text: once the kit's interface is registered for an edit, Qt's
        // cache would hand that same one back, and the test would compare it with itself.
        QLineEdit ours_edit(texte);
        QLineEdit qt_edit(texte);
        const Made ours(QStringLiteral("QLineEdit"), &ours_edit);
        QVERIFY(ours);
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(&qt_edit);
        QVERIFY(qt != ours.get() && qt->textInterface());
        QCOMPARE(ours->role(), qt->role());
        QCOMPARE(ours->text(QAccessible::Value), qt->text(QAccessible::Value));

        const int length = int(texte.size());
        const auto sweep = [&]() {
            // From the two special values, -2 (cursor) and -1 (end), to one past the end of the
            // text.
            for (int offset = -2; offset <= length + 1; ++offset) {
                for (const auto type : boundaries) {
                    for (const auto &[name, query] : queries) {
                        // Asked before the skip below, so the kit's query must return even where
                        // Qt's cannot be asked; if it loops, the child times out.
                        const Answer mine = ask(ours->textInterface(), query, offset, type);
                        // -2 is the cursor, which Qt's default leaves to the caller.
                        const int qt_offset = offset == -2 ? qt_edit.cursorPosition() : offset;
                        // Tested with the translated offset: a new line edit has its cursor at the
                        // end, so for "250000" -2 becomes 6, one of the cases left out.
                        if (freezes_qt(qt_offset, length, type, query))
                            continue;
                        if (!(mine == ask(qt->textInterface(), query, qt_offset, type))) {
                            // The exit status says only that something differed; this line,
                            // printed from the child, says which query.
                            qWarning("%s at %d, boundary %d: differs from Qt's", name, offset,
                                     int(type));
                            return 1;
                        }
                    }
                }
            }
            return 0;
        };
        // 1 means a difference, -1 a query that did not return in ten seconds. QCOMPARE leaves the
        // function on failure, so the direct call below runs only once the child has shown that it
        // ends.
        QCOMPARE(in_child(sweep, 10), 0);

        int start = -3;
        int end = -3;
        const QString mot
            = ours->textInterface()->textAtOffset(length, QAccessible::WordBoundary, &start, &end);
        QCOMPARE(mot, dernier_mot);
        if (length > 0)
            QCOMPARE(end, length);
    }

    // Qt's line edit gives an empty run at each offset; a screen reader then reads
    // the text without its last character.
    void one_attribute_run_spans_the_text()
    {
        QLineEdit edit(QStringLiteral("250000"));
        const Made ours(QStringLiteral("QLineEdit"), &edit);
        // Offset 6, just after the last character, must give the whole run too.
        for (int offset = 0; offset <= 6; ++offset) {
            int start = -3;
            int end = -3;
            QCOMPARE(ours->textInterface()->attributes(offset, &start, &end), QString());
            QCOMPARE(start, 0);
            QCOMPARE(end, 6);
        }
    }

    // The characters sit where they are drawn, one after the other, and a point
    // inside one gives its offset.
    void characters_are_placed_as_drawn()
    {
        QLineEdit edit(QStringLiteral("250000"));
        edit.setAlignment(Qt::AlignRight);
        edit.resize(200, 30);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const Made ours(QStringLiteral("QLineEdit"), &edit);
        // Character rectangles are in screen coordinates, so the widget's own is mapped to the
        // screen before they are compared.
        const QRect widget(edit.mapToGlobal(QPoint(0, 0)), edit.size());
        int previous_right = widget.left();
        for (int offset = 0; offset < 6; ++offset) {
            const QRect rect = ours->textInterface()->characterRect(offset);
            QVERIFY2(widget.contains(rect), qPrintable(QString::number(offset)));
            // One pixel of overlap with the previous character is allowed.
            QVERIFY(rect.left() >= previous_right - 1);
            previous_right = rect.right();
            QCOMPARE(ours->textInterface()->offsetAtPoint(rect.center()), offset);
        }
        // Right-aligned: the last character ends near the right edge.
        QVERIFY(previous_right > widget.center().x());
        // No character stands at the end offset, so its rectangle is empty.
        QCOMPARE(ours->textInterface()->characterRect(6), QRect());
    }

    // Qt's combo box on Linux takes its current item as its name.
    void combo_box_keeps_its_name_and_reads_its_item()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("10 ans"), QStringLiteral("20 ans")});
        combo.setCurrentIndex(1);
        combo.setAccessibleName(QStringLiteral("Durée souhaitée"));
        const Made ours(QStringLiteral("QComboBox"), &combo);
        QCOMPARE(ours->role(), QAccessible::ComboBox);
        // The name stays the one set on the widget; the item is given as the value and as the
        // text.
        QCOMPARE(ours->text(QAccessible::Name), QStringLiteral("Durée souhaitée"));
        QCOMPARE(ours->text(QAccessible::Value), QStringLiteral("20 ans"));
        QCOMPARE(ours->textInterface()->text(0, ours->textInterface()->characterCount()),
                 QStringLiteral("20 ans"));
        QCOMPARE(ours->childCount(), 1);
        QCOMPARE(ours->child(0)->object(), static_cast<QObject *>(combo.view()));
        QVERIFY(ours->state().collapsed);
        // Changed after the interface was made: the value must be read from the combo box at each
        // call.
        combo.setCurrentIndex(0);
        QCOMPARE(ours->text(QAccessible::Value), QStringLiteral("10 ans"));
    }

    void without_pictographs_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("nom");
        QTest::newRow("status") << "✅ Simulation calculée - Mensualité: 1,450 €"
                                << "Simulation calculée - Mensualité: 1,450 €";
        // This sign is two code units, a letter-like symbol and a variation selector; both must
        // go, with the space after them.
        QTest::newRow("emoji presentation") << "ℹ️ À propos"
                                            << "À propos";
        // A pictograph outside the basic plane takes two QChars, a surrogate pair.
        QTest::newRow("astral") << "💰 Votre capacité d'emprunt"
                                << "Votre capacité d'emprunt";
        QTest::newRow("star") << "⭐ Voir sur GitHub"
                              << "Voir sur GitHub";
        QTest::newRow("plain keeps its signs") << "Max recommandé: 35% ~8 € (A&B)"
                                               << "Max recommandé: 35% ~8 € (A&B)";
    }

    void without_pictographs()
    {
        QFETCH(QString, texte);
        QFETCH(QString, nom);
        // The leading :: reaches the kit's function; without it the name would mean this slot.
        QCOMPARE(::without_pictographs(texte), nom);
    }

    void menu_entries_named_without_pictographs()
    {
        QMenu menu;
        QAction *quitter = menu.addAction(QStringLiteral("🚪 &Quitter"));
        menu.addSeparator();
        const Made entree(QStringLiteral("QAction"), quitter);
        QVERIFY(entree);
        QCOMPARE(entree->role(), QAccessible::MenuItem);
        // The mnemonic's "&" goes as well as the pictograph.
        QCOMPARE(entree->text(QAccessible::Name), QStringLiteral("Quitter"));
        QCOMPARE(entree->parent()->object(), static_cast<QObject *>(&menu));
        QCOMPARE(quitter->text(), QStringLiteral("🚪 &Quitter"));  // the menu shows it whole

        QSignalSpy declenche(quitter, &QAction::triggered);
        entree->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(declenche.size(), 1);
    }

    void message_box_icon_is_named()
    {
        QMessageBox boite(QMessageBox::Warning, QStringLiteral("Erreur"), QStringLiteral("Texte"));
        // The label is found by the object name Qt gives it inside the message box; the check
        // below stops the test if there is none.
        auto *icone = boite.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
        QVERIFY(icone);
        const Made nom(QStringLiteral("QLabel"), icone);
        QVERIFY(nom);
        QCOMPARE(nom->text(QAccessible::Name), QStringLiteral("Avertissement"));
        // The same interface must follow the new icon, so the name cannot be fixed when it is
        // made.
        boite.setIcon(QMessageBox::Information);
        QCOMPARE(nom->text(QAccessible::Name), QStringLiteral("Information"));
    }
};

QTEST_MAIN(AccessibleWidgetsTest)
#include "accessible_widgets_test.moc"
