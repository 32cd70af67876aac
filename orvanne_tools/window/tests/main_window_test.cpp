// The frame of the main window: title, minimum size, banner and the four tabs.
#include "main_window.h"

#include "orvanne_config.h"
#include "stylesheet.h"
#include "url_catcher.h"
#include "window_test_helpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

namespace {

// How much height each page has beyond what its content needs, word-wrapped
// texts included, with the window at its minimum size.
QList<int> marges_des_pages(MainWindow &window)
{
    // The least room a user can give the pages; a larger window would hide a shortage.
    window.resize(window.minimumSize());
    auto *tabs = window.findChild<QTabWidget *>();
    QList<int> marges;
    for (int i = 0; i < tabs->count(); ++i) {
        // A page gets its real geometry once it is current and the pending layout events have run,
        // so both steps come before any measuring.
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget *page = page_onglet(window, i);
        // The size hint alone can miss the lines that wrapped texts take at the current width, so
        // the greater need counts. With a hint of 600, a height for width of 640 and a page 650
        // high, the margin is 10; a negative margin means that content is cut.
        int besoin = page->minimumSizeHint().height();
        if (page->hasHeightForWidth())
            besoin = std::max(besoin, page->heightForWidth(page->width()));
        marges << page->height() - besoin;
    }
    tabs->setCurrentIndex(0);
    return marges;
}

}  // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // As the program does at start, before any window exists.
    void initTestCase() { substitute_missing_fonts(); }

    // Where Segoe UI is missing, every text of the window is in the font the
    // system gives for Arial, the sheet's second family: Liberation Sans, whose
    // metrics are Arial's (fonts-liberation2 is installed by tools/setup.sh).
    void fonts_follow_the_style_sheets_list()
    {
        // A precondition: on a system that has Segoe UI this test fails rather than being skipped.
        QVERIFY(!QFontDatabase::hasFamily(QStringLiteral("Segoe UI")));
        // QFontInfo tells which font is really used, whereas QFont only holds the family asked
        // for.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(),
                 QStringLiteral("Liberation Sans"));
        MainWindow window;
        // Showing the window makes the widgets take their style sheet fonts, so the families are
        // read after it.
        window.show();
        QStringList autres;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            const QString famille = QFontInfo(widget->font()).family();
            if (famille != QStringLiteral("Liberation Sans"))
                autres << QStringLiteral("%1: %2").arg(widget->metaObject()->className(), famille);
        }
        QCOMPARE(autres, QStringList());
    }

    // The minimum grows above 1200 x 800 only by what the most squeezed page
    // lacks: one pixel less and that page would be cut.
    void minimum_height_is_the_least_that_keeps_pages_whole()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<int> marges = marges_des_pages(window);
        // The page with the least to spare decides for the whole window. Dereferencing needs at
        // least one page in the list.
        const int plus_serree = *std::min_element(marges.begin(), marges.end());
        QStringList textes;
        for (int marge : marges)
            textes << QString::number(marge);
        // Logged on success too, so the figures for the fonts of this system can be read from any
        // run.
        qInfo("minimum %dx%d; height to spare on each page at the minimum: %s",
              window.minimumWidth(), window.minimumHeight(), qPrintable(textes.join(u' ')));
        QCOMPARE(window.minimumWidth(), 1200);
        QVERIFY(plus_serree >= 0);
        // Above 800 the height must be exact: at 830 with 5 pixels to spare, 825 would have been
        // enough. At 800 itself any spare height is fine, as that is the floor.
        if (window.minimumHeight() > 800)
            QCOMPARE(plus_serree, 0);
    }

    void title_and_minimum_size()
    {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvanne Tools v1.0.0"));
        // Compared before show(); the tests that show the window first accept a greater minimum
        // height.
        QCOMPARE(window.minimumSize(), QSize(1200, 800));
        window.show();
        // Qt holds a resize to the minimum size, so asking for 300 x 200 must still leave at least
        // 1200 x 800.
        window.resize(300, 200);
        QVERIFY(window.width() >= 1200);
        QVERIFY(window.height() >= 800);
    }

    // At its minimum size, every page has the height its content needs, word-
    // wrapped texts included: nothing is cut, whatever the system's fonts.
    void pages_whole_at_minimum_size()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(window.minimumSize());
        QVERIFY(window.minimumWidth() >= 1200);
        QVERIFY(window.minimumHeight() >= 800);
        auto *tabs = window.findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QWidget *page = page_onglet(window, i);
            // Retries while events run, because heightForWidth below needs the width the layout
            // really gave the page.
            QTRY_COMPARE(page->size().width() > 0, true);
            QApplication::processEvents();
            int besoin = page->minimumSizeHint().height();
            if (page->hasHeightForWidth())
                besoin = std::max(besoin, page->heightForWidth(page->width()));
            // On failure the message names the tab, then the height it has and the height it
            // needs, as in "📊 Comparaison: 610 < 640".
            QVERIFY2(page->height() >= besoin,
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(tabs->tabText(i))
                                    .arg(page->height())
                                    .arg(besoin)));
        }
    }

    void four_tabs_in_order_first_selected()
    {
        MainWindow window;
        window.show();
        auto *tabs = window.findChild<QTabWidget *>();
        QVERIFY(tabs);
        const QStringList expected
            = {QStringLiteral("🏠 Simulation Crédit"), QStringLiteral("💰 Capacité d'Emprunt"),
               QStringLiteral("📊 Comparaison"), QStringLiteral("📋 Amortissement")};
        // Checked first, so that expected[i] stays within the list in the loop.
        QCOMPARE(tabs->count(), expected.size());
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->tabText(i), expected[i]);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // The banner tests reach the banner as item 0 of this layout, so they depend on the order
    // checked here.
    void central_layout_holds_banner_then_tabs()
    {
        MainWindow window;
        QLayout *layout = window.centralWidget()->layout();
        QVERIFY(layout);
        // QMargins takes left, top, right, bottom: 20 at the sides, 10 above and below.
        QCOMPARE(layout->contentsMargins(), QMargins(20, 10, 20, 10));
        QCOMPARE(layout->spacing(), 15);
        QCOMPARE(layout->count(), 2);
        // Each cast gives null for another class. A QTabWidget is not a QFrame, so swapping the
        // two items fails.
        QVERIFY(qobject_cast<QFrame *>(layout->itemAt(0)->widget()));
        QVERIFY(qobject_cast<QTabWidget *>(layout->itemAt(1)->widget()));
    }

    void banner_texts_and_gradient()
    {
        MainWindow window;
        auto *banner
            = qobject_cast<QFrame *>(window.centralWidget()->layout()->itemAt(0)->widget());
        QVERIFY(banner);
        // Looks in the banner's own style sheet and is case-sensitive: the same colour in lower
        // case would fail.
        QVERIFY(banner->styleSheet().contains(QStringLiteral("stop:0 #4F46E5")));
        QVERIFY(banner->styleSheet().contains(QStringLiteral("stop:1 #3730A3")));
        QStringList texts;
        // Labels at any depth are collected, so one label too many in the banner fails as well as
        // a changed text.
        for (QLabel *label : banner->findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(texts,
                 QStringList({QStringLiteral("💰 Orvanne Tools"),
                              QStringLiteral("Simulateur de crédit immobilier gratuit et "
                                             "open source")}));
    }

    void banner_button_opens_the_website_itself()
    {
        UrlCatcher catcher;
        const QUrl site(QString::fromUtf8(WEBSITE_URL));
        // Registered before the click, so the address reaches the catcher and no browser starts.
        QDesktopServices::setUrlHandler(site.scheme(), &catcher, "open");

        MainWindow window;
        auto *banner = window.centralWidget()->layout()->itemAt(0)->widget();
        auto *button = banner->findChild<QPushButton *>();
        QVERIFY(button);
        // The label is put in lower case here, while the link on the simulation tab shows it as it
        // is defined.
        QCOMPARE(button->text(), QStringLiteral("🌐 ") + QString::fromUtf8(WEBSITE_LABEL).toLower());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Qt Test hands the click straight to the button, so this window need not be shown.
        QTest::mouseClick(button, Qt::LeftButton);

        QDesktopServices::unsetUrlHandler(site.scheme());
        // The address must be WEBSITE_URL alone, without the "/simulateur" path of the simulation
        // tab's link, and opened once.
        QCOMPARE(catcher.opened, QList<QUrl>({site}));
    }
};

// The QApplication is created first, then initTestCase runs ahead of the tests, so each window is
// built with the font substitutions in place.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
