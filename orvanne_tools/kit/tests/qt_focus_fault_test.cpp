// The fault of Qt's focus order that the kit's line edits work around
// (SilentEmptySelection in kit/input_field.cpp), met on Qt's own line edit
// through the accessibility bus: Tab into an empty line edit reports its (empty)
// selection before its focus, and a screen reader that hears of the field first
// through its selection then stays silent. While Qt has the fault, this test
// passes; once the running Qt reports the focus first, it fails and says that
// the workaround can go.
#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr const char *workaround = "SilentEmptySelection in orvanne_tools/kit/input_field.cpp";

// What the bridge was told about one object, in order.
QList<QAccessible::Event> heard;
const QObject *listened_to = nullptr;

void record(QAccessibleEvent *event)
{
    if (event->object() == listened_to)
        heard.append(event->type());
}

}  // namespace

class QtFocusFaultTest : public QObject
{
    Q_OBJECT

    QWidget window;
    QLineEdit *first = new QLineEdit(QStringLiteral("12"));
    QLineEdit *empty = new QLineEdit;
    QLineEdit *last = new QLineEdit(QStringLiteral("34"));

private slots:
    void initTestCase()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(empty);
        layout->addWidget(last);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 20'000));
        // The bridge comes up once the program is on the accessibility bus.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10'000);
    }

    void selection_before_focus_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void selection_before_focus()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QLineEdit *from = key == Qt::Key_Tab ? first : last;
        from->setFocus();
        QTRY_VERIFY(from->hasFocus());

        heard.clear();
        listened_to = empty;
        QAccessible::UpdateHandler bridge = QAccessible::installUpdateHandler(record);
        QTest::keyClick(from, key, modifiers);
        QAccessible::installUpdateHandler(bridge);
        listened_to = nullptr;

        QVERIFY(empty->hasFocus());
        QVERIFY(empty->text().isEmpty());
        const qsizetype focus = heard.indexOf(QAccessible::Focus);
        QVERIFY2(focus >= 0, "the line edit's focus was reported");
        const qsizetype selection = heard.indexOf(QAccessible::TextSelectionChanged);
        if (selection < 0 || selection > focus)
            QFAIL(qPrintable(QStringLiteral("Qt %1 now reports the focus before the selection: "
                                            "%2 can go")
                                 .arg(QString::fromLatin1(qVersion()), QLatin1String(workaround))));
    }
};

QTEST_MAIN(QtFocusFaultTest)
#include "qt_focus_fault_test.moc"
