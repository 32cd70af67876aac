// The frame of the main window: title, minimum size, banner and the four tabs.
#include "main_window.h"

#include "orvanne_config.h"
#include "url_catcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void title_and_minimum_size()
    {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvanne Tools v1.0.0"));
        QCOMPARE(window.minimumSize(), QSize(1200, 800));
        window.show();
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
            QWidget *page = tabs->currentWidget();
            QTRY_COMPARE(page->size().width() > 0, true);
            QApplication::processEvents();
            int besoin = page->minimumSizeHint().height();
            if (page->hasHeightForWidth())
                besoin = std::max(besoin, page->heightForWidth(page->width()));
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
        QCOMPARE(tabs->count(), expected.size());
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->tabText(i), expected[i]);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void central_layout_holds_banner_then_tabs()
    {
        MainWindow window;
        QLayout *layout = window.centralWidget()->layout();
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(20, 10, 20, 10));
        QCOMPARE(layout->spacing(), 15);
        QCOMPARE(layout->count(), 2);
        QVERIFY(qobject_cast<QFrame *>(layout->itemAt(0)->widget()));
        QVERIFY(qobject_cast<QTabWidget *>(layout->itemAt(1)->widget()));
    }

    void banner_texts_and_gradient()
    {
        MainWindow window;
        auto *banner
            = qobject_cast<QFrame *>(window.centralWidget()->layout()->itemAt(0)->widget());
        QVERIFY(banner);
        QVERIFY(banner->styleSheet().contains(QStringLiteral("stop:0 #4F46E5")));
        QVERIFY(banner->styleSheet().contains(QStringLiteral("stop:1 #3730A3")));
        QStringList texts;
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
        QDesktopServices::setUrlHandler(site.scheme(), &catcher, "open");

        MainWindow window;
        auto *banner = window.centralWidget()->layout()->itemAt(0)->widget();
        auto *button = banner->findChild<QPushButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("🌐 ") + QString::fromUtf8(WEBSITE_LABEL).toLower());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(button, Qt::LeftButton);

        QDesktopServices::unsetUrlHandler(site.scheme());
        QCOMPARE(catcher.opened, QList<QUrl>({site}));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
