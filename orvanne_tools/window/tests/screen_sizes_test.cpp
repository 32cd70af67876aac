// The window on screens smaller and larger than its minimum size, on Qt's
// offscreen platform with the screens of screens.json: a 2560 x 1440 screen, a
// 1366 x 768 laptop, a 1280 x 720 screen and a 1920 x 1080 screen at 150 %
// (1280 x 720 logical pixels).
#include "main_window.h"

#include "scrolling_page.h"
#include "stylesheet.h"
#include "window_test_helpers.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace {

QScreen *screen_named(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The main button of each tab: what the user came to the tab for.
const QStringList MAIN_BUTTONS
    = {QStringLiteral("🔢 CALCULER"), QStringLiteral("🔢 CALCULER MA CAPACITÉ"),
       QStringLiteral("🔢 Calculer les scénarios"), QStringLiteral("📊 Exporter en Excel")};

ScrollingPage *scroller(MainWindow &window, int tab)
{
    return qobject_cast<ScrollingPage *>(window.findChild<QTabWidget *>()->widget(tab));
}

// Where widget lies on the screen, in the screen's logical pixels.
QRect on_screen(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Whether widget is shown whole in its tab's scroller and on the screen.
bool whole_in_view(MainWindow &window, int tab, const QWidget *widget, QString *why)
{
    const QWidget *viewport = scroller(window, tab)->viewport();
    const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const QRect area = window.screen()->availableGeometry();
    const QRect place = on_screen(widget);
    if (shown.contains(place) && area.contains(place))
        return true;
    *why = QStringLiteral("%1 at %2,%3 %4x%5, view %6,%7 %8x%9")
               .arg(widget->metaObject()->className())
               .arg(place.x())
               .arg(place.y())
               .arg(place.width())
               .arg(place.height())
               .arg(shown.x())
               .arg(shown.y())
               .arg(shown.width())
               .arg(shown.height());
    return false;
}

}  // namespace

class ScreenSizesTest : public QObject
{
    Q_OBJECT

private:
    // The window's minimum on the large screen, where it fits: the reference.
    QSize whole;

    // Opens a window on the named screen and waits until it is shown.
    static std::unique_ptr<MainWindow> open_on(QScreen *screen)
    {
        auto window = std::make_unique<MainWindow>();
        window->setScreen(screen);
        window->move(screen->availableGeometry().topLeft());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        substitute_missing_fonts();
        QCOMPARE(QGuiApplication::screens().size(), 4);
        QScreen *scaled = screen_named(QStringLiteral("echelle-150"));
        QVERIFY(scaled);
        QCOMPARE(scaled->devicePixelRatio(), 1.5);
        QCOMPARE(scaled->geometry().size(), QSize(1280, 720));
        const auto window = open_on(screen_named(QStringLiteral("grand")));
        QVERIFY(window);
        whole = window->minimumSize();
        qInfo("minimum size where it fits: %dx%d", whole.width(), whole.height());
        QVERIFY(whole.width() >= 1200 && whole.height() >= 800);
    }

    void every_control_can_be_reached_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("scrolls");  // whether the pages may scroll there
        QTest::newRow("2560 x 1440") << "grand" << false;
        QTest::newRow("1366 x 768") << "portable" << true;
        QTest::newRow("1280 x 720") << "petit" << true;
        QTest::newRow("1920 x 1080 at 150 %") << "echelle-150" << true;
    }

    // On each screen and each tab: the window, frame included, lies within the
    // screen's available area; the status bar is on screen; Tab goes from the
    // page's first control to its main button, each shown whole as it gets the
    // focus; the wheel reaches the page's bottom, the main button in view.
    // Where the screen holds the minimum, it is the minimum of every other large
    // screen and no page scrolls.
    void every_control_can_be_reached()
    {
        QFETCH(QString, screen);
        QFETCH(bool, scrolls);
        QScreen *target = screen_named(screen);
        QVERIFY(target);
        const auto window = open_on(target);
        QVERIFY(window);
        QCOMPARE(window->screen(), target);
        const QRect area = target->availableGeometry();
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        if (!scrolls) {
            QCOMPARE(window->minimumSize(), whole);
            QCOMPARE(window->size(), whole);
        } else {
            QVERIFY(window->height() < whole.height());
        }
        QVERIFY(window->statusBar()->isVisible());
        QVERIFY(area.contains(on_screen(window->statusBar())));

        auto *tabs = window->findChild<QTabWidget *>();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            ScrollingPage *area_of_page = scroller(*window, tab);
            QWidget *page = area_of_page->page();
            // The page keeps the size its content needs.
            QVERIFY(page->height() >= page->minimumSizeHint().height());
            if (page->hasHeightForWidth())
                QVERIFY(page->height() >= page->heightForWidth(page->width()));
            QScrollBar *bar = area_of_page->verticalScrollBar();
            if (!scrolls) {
                QVERIFY(!bar->isVisible());
                QVERIFY(!area_of_page->horizontalScrollBar()->isVisible());
                QCOMPARE(page->size(), area_of_page->viewport()->size());
            }

            QPushButton *button = find_button(*page, MAIN_BUTTONS[tab]);
            QVERIFY(button);
            // Tab from the page's first control to its main button, as a keyboard
            // user goes: each control shows whole as it gets the focus.
            QWidget *focus = page;
            do
                focus = focus->nextInFocusChain();
            while (!(focus->focusPolicy() & Qt::TabFocus) || !focus->isVisible());
            QVERIFY(page->isAncestorOf(focus));
            focus->setFocus(Qt::TabFocusReason);
            QString why;
            for (int step = 0; step < 12; ++step) {
                QCOMPARE(QApplication::focusWidget(), focus);
                QVERIFY2(whole_in_view(*window, tab, focus, &why), qPrintable(why));
                if (focus == button)
                    break;
                QTest::keyClick(focus, Qt::Key_Tab);
                focus = QApplication::focusWidget();
            }
            QCOMPARE(focus, button);

            // The wheel over the page, as a user scrolls: down to the page's end.
            bar->setValue(0);
            for (int notch = 0; notch < 40 && bar->value() < bar->maximum(); ++notch) {
                const QPoint middle = area_of_page->viewport()->rect().center();
                QWheelEvent wheel(middle, area_of_page->viewport()->mapToGlobal(middle), {},
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QApplication::sendEvent(area_of_page->viewport(), &wheel);
            }
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY2(whole_in_view(*window, tab, button, &why), qPrintable(why));
        }
    }

    void moving_to_another_screen_judges_again_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("to the 1366 x 768 laptop") << "portable";
        QTest::newRow("to 150 %") << "echelle-150";
    }

    // A window taken from the large screen to a smaller one, or to a larger
    // scale, shrinks into it, and gets its whole minimum back on the large screen.
    void moving_to_another_screen_judges_again()
    {
        QFETCH(QString, screen);
        QScreen *grand = screen_named(QStringLiteral("grand"));
        QScreen *other = screen_named(screen);
        const auto window = open_on(grand);
        QVERIFY(window);
        QCOMPARE(window->minimumSize(), whole);

        window->windowHandle()->setScreen(other);
        window->move(other->availableGeometry().topLeft());
        QTRY_COMPARE(window->screen(), other);
        QTRY_VERIFY(other->availableGeometry().contains(window->frameGeometry()));
        QVERIFY(window->minimumHeight() < whole.height());

        window->windowHandle()->setScreen(grand);
        window->move(grand->availableGeometry().topLeft());
        QTRY_COMPARE(window->screen(), grand);
        QTRY_COMPARE(window->minimumSize(), whole);
    }
};

QTEST_MAIN(ScreenSizesTest)
#include "screen_sizes_test.moc"
