// The application style sheet: its rules as written, and the looks Qt resolves
// from them on real widgets.
#include "stylesheet.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One rule as compared with the expected rows: runs of white space become single spaces, and
// declarations have lost their ";". Their order is kept.
struct Rule
{
    QString selector;
    QStringList declarations;
};

// Splits the sheet into its rules. Every declaration must end with ";", and
// nothing may stand outside a rule.
QList<Rule> parse(const QString &sheet, QString *error)
{
    // On a fault, `error` is set and the rules read so far are returned; on success `error` is
    // left as it was, so the caller passes an empty string.
    QList<Rule> rules;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = sheet.indexOf(u'{', pos);
        // No further "{" means the end of the sheet: only white space may be left.
        if (open < 0) {
            if (!sheet.mid(pos).trimmed().isEmpty())
                *error = QStringLiteral("text after the last rule: ") + sheet.mid(pos);
            return rules;
        }
        const qsizetype close = sheet.indexOf(u'}', open);
        if (close < 0) {
            *error = QStringLiteral("unclosed rule: ") + sheet.mid(pos);
            return rules;
        }
        Rule rule;
        // A selector list spread over several lines becomes one line, as the expected rows write
        // it.
        rule.selector = sheet.mid(pos, open - pos).simplified();
        const QString body = sheet.mid(open + 1, close - open - 1).trimmed();
        // A "{" in the body means the rule's own "}" is missing and the one found closes a later
        // rule. An empty body is refused too, since it does not end with ";".
        if (body.contains(u'{') || !body.endsWith(u';')) {
            *error = QStringLiteral("malformed declarations in ") + rule.selector;
            return rules;
        }
        // Splitting "color: white;" gives the declaration and an empty piece after the ";", which
        // is skipped.
        for (const QString &declaration : body.split(u';', Qt::SkipEmptyParts))
            rule.declarations << declaration.simplified();
        rules << rule;
        pos = close + 1;
    }
}

QColor pixel(const QImage &image, QPoint point)
{
    return image.pixelColor(point);
}

// Whether some pixel inside `area` of the image has exactly that colour; used to
// find the colour of antialiased text, whose stems hold the pure colour.
bool holds_colour(const QImage &image, QRect area, const QColor &colour)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=. An empty area
    // runs no loop and gives false.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Written out, not taken from COLORS, so a changed colour in the sheet fails here until the test
// is changed with it. SURFACE and WHITE are the same colour under two roles: panel background and
// text on primary.
const QColor PRIMARY(QStringLiteral("#4F46E5"));
const QColor PRIMARY_DARK(QStringLiteral("#3730A3"));
const QColor BACKGROUND(QStringLiteral("#F8FAFC"));
const QColor SURFACE(QStringLiteral("#FFFFFF"));
const QColor TEXT(QStringLiteral("#1E293B"));
const QColor BORDER(QStringLiteral("#E2E8F0"));
const QColor WHITE(Qt::white);

}  // namespace

class StylesheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed base style keeps the looks the sheet does not set independent of the desktop's
        // style.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QString error;
        // Parsed once for all the rows of rule(). If this fails, QtTest runs none of the other
        // tests.
        rules = parse(STYLESHEET, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Runs before every test row. QtTest forgets the warning patterns at the end of each, so
    // setting this once in initTestCase() would not cover them.
    void init()
    {
        // Qt reports a sheet it cannot read with a warning and ignores the rest.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("stylesheet"),
                                                QRegularExpression::CaseInsensitiveOption));
    }

    // The rows of rule() look only at the first 32 places, so a rule added after them would show
    // only here.
    void thirty_two_rules() { QCOMPARE(rules.size(), 32); }

    void rule_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QStringList>("declarations");

        // Rules are numbered from 1 for the reader and stored from 0: row 8, QPushButton, reads
        // rules[7]. The number also begins the row's name, which tells a failing rule's place in
        // the sheet.
        const auto row = [](int number, const char *selector, QStringList declarations) {
            QTest::addRow("%d %s", number, selector)
                << number - 1 << QString::fromUtf8(selector) << declarations;
        };
        row(1, "QMainWindow", {"background-color: #F8FAFC"});
        row(2, "QWidget",
            {"font-family: 'Segoe UI', Arial, sans-serif", "font-size: 13px", "color: #1E293B"});
        // The order of declarations counts: "padding-top: 35px" must follow "padding: 20px", which
        // would otherwise set the top back to 20 pixels.
        row(3, "QGroupBox",
            {"background-color: #FFFFFF", "border: 1px solid #E2E8F0", "border-radius: 12px",
             "margin-top: 20px", "padding: 20px", "padding-top: 35px"});
        row(4, "QGroupBox::title",
            {"subcontrol-origin: margin", "subcontrol-position: top left", "padding: 8px 16px",
             "background-color: #4F46E5", "color: white", "border-radius: 8px", "font-weight: bold",
             "font-size: 14px"});
        row(5, "QLabel", {"color: #1E293B", "padding: 2px"});
        row(6, "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox",
            {"background-color: #FFFFFF", "border: 2px solid #E2E8F0", "border-radius: 8px",
             "padding: 10px 15px", "font-size: 14px", "min-height: 20px"});
        row(7, "QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus",
            {"border-color: #4F46E5"});
        row(8, "QPushButton",
            {"background-color: #4F46E5", "color: white", "border: none", "border-radius: 8px",
             "padding: 12px 24px", "font-weight: bold", "font-size: 14px", "min-height: 20px"});
        row(9, "QPushButton:hover", {"background-color: #3730A3"});
        // The same colour as the plain button, yet needed: a button pressed with the mouse is
        // hovered as well, and would otherwise stay in the darker colour of rule 9.
        row(10, "QPushButton:pressed", {"background-color: #4F46E5"});
        row(11, "QPushButton#secondaryButton",
            {"background-color: #FFFFFF", "color: #4F46E5", "border: 2px solid #4F46E5"});
        row(12, "QPushButton#secondaryButton:hover", {"background-color: #4F46E5", "color: white"});
        row(13, "QPushButton#successButton", {"background-color: #22C55E"});
        row(14, "QPushButton#warningButton", {"background-color: #EAB308", "color: #1E293B"});
        row(15, "QSlider::groove:horizontal",
            {"border: none", "height: 8px", "background: #E2E8F0", "border-radius: 4px"});
        // The negative margin lets the handle stand out 6 pixels above and below the 8-pixel
        // groove: 8 + 6 + 6 makes its height of 20. A radius of half that makes it round.
        row(16, "QSlider::handle:horizontal",
            {"background: #4F46E5", "width: 20px", "height: 20px", "margin: -6px 0",
             "border-radius: 10px"});
        row(17, "QSlider::sub-page:horizontal", {"background: #4F46E5", "border-radius: 4px"});
        row(18, "QTabWidget::pane",
            {"border: 1px solid #E2E8F0", "border-radius: 12px", "background-color: #FFFFFF",
             "padding: 10px"});
        row(19, "QTabBar::tab",
            {"background-color: #F8FAFC", "border: 1px solid #E2E8F0", "border-bottom: none",
             "padding: 12px 24px", "margin-right: 4px", "border-top-left-radius: 8px",
             "border-top-right-radius: 8px", "font-weight: bold"});
        row(20, "QTabBar::tab:selected", {"background-color: #FFFFFF", "color: #4F46E5"});
        row(21, "QTableWidget",
            {"background-color: #FFFFFF", "border: 1px solid #E2E8F0", "border-radius: 8px",
             "gridline-color: #E2E8F0"});
        row(22, "QTableWidget::item", {"padding: 8px"});
        row(23, "QHeaderView::section",
            {"background-color: #4F46E5", "color: white", "padding: 10px", "border: none",
             "font-weight: bold"});
        row(24, "QScrollBar:vertical",
            {"background: #F8FAFC", "width: 12px", "border-radius: 6px"});
        row(25, "QScrollBar::handle:vertical",
            {"background: #E2E8F0", "border-radius: 6px", "min-height: 30px"});
        row(26, "QScrollBar::handle:vertical:hover", {"background: #4F46E5"});
        row(27, "QStatusBar", {"background-color: #FFFFFF", "border-top: 1px solid #E2E8F0"});
        row(28, "QMenuBar", {"background-color: #FFFFFF", "border-bottom: 1px solid #E2E8F0"});
        row(29, "QMenuBar::item:selected",
            {"background-color: #4F46E5", "color: white", "border-radius: 4px"});
        row(30, "QMenu",
            {"background-color: #FFFFFF", "border: 1px solid #E2E8F0", "border-radius: 8px",
             "padding: 8px"});
        row(31, "QMenu::item", {"padding: 8px 24px", "border-radius: 4px"});
        row(32, "QMenu::item:selected", {"background-color: #4F46E5", "color: white"});
    }

    void rule()
    {
        QFETCH(int, index);
        QFETCH(QString, selector);
        QFETCH(QStringList, declarations);
        // Leaves the test before the list is read out of range when the sheet has too few rules.
        QVERIFY(index < rules.size());
        QCOMPARE(rules[index].selector, selector);
        // Lists compare element by element, so a missing, extra or moved declaration fails.
        QCOMPARE(rules[index].declarations, declarations);
    }

    // Background and text colour of the buttons: an object name outweighs a
    // pseudo-state, and of two matching pseudo-states the later rule wins.
    void button_colours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");

        QTest::newRow("plain") << QString() << false << false << PRIMARY << WHITE;
        QTest::newRow("plain hovered") << QString() << true << false << PRIMARY_DARK << WHITE;
        // Hovered and pressed: rules 9 and 10 both match with equal weight, and the later one
        // gives back the primary colour.
        QTest::newRow("plain pressed") << QString() << true << true << PRIMARY << WHITE;
        QTest::newRow("secondary")
            << QStringLiteral("secondaryButton") << false << false << SURFACE << PRIMARY;
        QTest::newRow("secondary hovered")
            << QStringLiteral("secondaryButton") << true << false << PRIMARY << WHITE;
        // Rule 10 matches but has no object name, so rule 12 wins and the pressed button looks as
        // it does hovered.
        QTest::newRow("secondary pressed")
            << QStringLiteral("secondaryButton") << true << true << PRIMARY << WHITE;
    }

    void button_colours()
    {
        QFETCH(QString, name);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(QColor, background);
        QFETCH(QColor, text);

        QWidget host;
        host.setStyleSheet(STYLESHEET);
        auto *layout = new QVBoxLayout(&host);
        // Capital M has thick upright stems, which give pixels of the pure text colour.
        auto *button = new QPushButton(QStringLiteral("MMMM"));
        // Named before it joins the styled host: Qt matches rules when it first styles a widget,
        // and a name given later would not by itself restyle it.
        button->setObjectName(name);
        layout->addWidget(button);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Qt marks a widget hovered only on a real pointer move, so the pointer
        // first leaves the spot where the previous case may have left it.
        QTest::mouseMove(&host, QPoint(1, 1));
        if (hovered)
            QTest::mouseMove(button, button->rect().center());
        // Sets the pressed look without a click; the button stays down while it is grabbed.
        button->setDown(pressed);

        // 14 pixels from the button's rule, not the 13 that rule 2 gives every widget.
        QCOMPARE(button->font().pixelSize(), 14);
        QVERIFY(button->font().bold());
        const QImage image = button->grab().toImage();
        const int middle = image.height() / 2;
        // Column 6 lies inside the 2-pixel border and left of the text, which the 24-pixel padding
        // keeps away; the middle row is clear of the rounded corners.
        QCOMPARE(pixel(image, {6, middle}), background);
        // The margins keep the search off the edges: the plain secondary button's border has the
        // colour of its text and would be found even if the text were wrong.
        QVERIFY(holds_colour(image, image.rect().adjusted(20, 8, -20, -8), text));
        // The secondary button's 2-pixel border is primary in every state.
        if (!name.isEmpty())
            QCOMPARE(pixel(image, {1, middle}), PRIMARY);
    }

    void tabs()
    {
        QWidget host;
        host.setStyleSheet(STYLESHEET);
        auto *layout = new QVBoxLayout(&host);
        auto *tabs = new QTabWidget;
        // The first tab added becomes the current one, so tab 0 is the selected one below.
        tabs->addTab(new QWidget, QStringLiteral("Premier"));
        tabs->addTab(new QWidget, QStringLiteral("Second"));
        layout->addWidget(tabs);
        host.resize(600, 300);
        host.show();

        QTabBar *bar = tabs->tabBar();
        // The bar is grabbed alone, so the rectangles from tabRect() are positions in the image as
        // they stand.
        const QImage image = bar->grab().toImage();
        const QRect selected = bar->tabRect(0);
        const QRect other = bar->tabRect(1);
        QCOMPARE(pixel(image, selected.topLeft() + QPoint(6, 6)), SURFACE);
        QCOMPARE(pixel(image, other.topLeft() + QPoint(6, 6)), BACKGROUND);
        // Selected text is primary, the other tab's is the ordinary text colour. The areas are
        // inset to leave the borders out.
        QVERIFY(holds_colour(image, selected.adjusted(10, 6, -10, -6), PRIMARY));
        QVERIFY(holds_colour(image, other.adjusted(10, 6, -10, -6), TEXT));
        QVERIFY(!holds_colour(image, other.adjusted(10, 6, -10, -6), PRIMARY));
        // No bottom border: the tab's own colour reaches its last row.
        QCOMPARE(pixel(image, {other.left() + 6, other.bottom()}), BACKGROUND);
        // Ten rows down, below the 8-pixel rounded corner, the left column is pure border.
        QCOMPARE(pixel(image, {other.left(), other.top() + 10}), BORDER);
    }

    void header_sections()
    {
        QWidget host;
        host.setStyleSheet(STYLESHEET);
        auto *layout = new QVBoxLayout(&host);
        auto *table = new QTableWidget(3, 3);
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Mois"), QStringLiteral("Capital"), QStringLiteral("Intérêts")});
        layout->addWidget(table);
        host.show();

        QHeaderView *header = table->horizontalHeader();
        const QImage image = header->grab().toImage();
        // The first column of the second section; the column before it is the last of the first
        // section.
        const int boundary = header->sectionPosition(1);
        // Inside the 10-pixel padding, so no letter covers it.
        QCOMPARE(pixel(image, {3, 3}), PRIMARY);
        // No borders: the primary colour runs across the edge between two sections.
        QCOMPARE(pixel(image, {boundary - 1, image.height() / 2}), PRIMARY);
        QCOMPARE(pixel(image, {boundary, image.height() / 2}), PRIMARY);
        QCOMPARE(pixel(image, {3, image.height() - 1}), PRIMARY);
        QVERIFY(holds_colour(image, QRect(0, 0, boundary, image.height()), WHITE));
    }

    void vertical_scroll_bar()
    {
        QWidget host;
        host.setStyleSheet(STYLESHEET);
        auto *layout = new QVBoxLayout(&host);
        // Far more rows than 400 pixels can show, so the scroll bar must appear.
        auto *table = new QTableWidget(5000, 2);
        layout->addWidget(table);
        host.resize(400, 400);
        host.show();

        QScrollBar *bar = table->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->width(), 12);
        // With 5000 rows the handle would be a sliver; it keeps at least 30 pixels.
        const QImage image = bar->grab().toImage();
        int handle = 0;
        // The table is at its top, so the handle starts at row 0. The scan goes down the middle
        // column of the 12-pixel bar until the bar's background shows; the bound on the height
        // ends it if that colour never comes.
        while (handle < image.height() && pixel(image, {6, handle}) != BACKGROUND)
            ++handle;
        QCOMPARE(handle, 30);
        // Half-way down the handle, then well below it: the handle's colour at rest and the bar's
        // background.
        QCOMPARE(pixel(image, {6, 15}), BORDER);
        QCOMPARE(pixel(image, {6, image.height() - 40}), BACKGROUND);
    }

private:
    // Filled by initTestCase() and only read after that.
    QList<Rule> rules;
};

// Makes the QApplication that the widgets need before any test runs.
QTEST_MAIN(StylesheetTest)
#include "stylesheet_test.moc"
