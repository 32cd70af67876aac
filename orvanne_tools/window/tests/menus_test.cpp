// The menu bar, the status bar and the About box of the main window.
#include "main_window.h"

#include "modal_answerer.h"
#include "orvanne_config.h"
#include "url_catcher.h"
#include "window_test_helpers.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// The literals hold accents and emoji as UTF-8 bytes, so they are decoded explicitly before being
// compared with what the widgets show.
QString texte(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Finds a menu entry by exact text, with the menu title given as written in code, ampersand
// included ("&Fichier", not "Fichier"). Gives nullptr when nothing matches, so callers check the
// result before triggering it. The action still belongs to the window and must not be used after
// it.
QAction *entry(MainWindow &window, const QString &menu_title, const QString &text)
{
    for (QAction *menu_action : window.menuBar()->actions()) {
        // A menu bar action may carry no menu; skipping it here keeps the inner loop from
        // dereferencing null.
        if (menu_action->text() != menu_title || !menu_action->menu())
            continue;
        for (QAction *action : menu_action->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// Runs `action`, which is expected to open a modal message box, with the answerer
// standing by; `inside` works on each box while it is open, before its OK. The
// boxes seen, in the order they came.
QList<BoiteVue> boxes_answered(const std::function<void()> &action,
                               const std::function<void(QMessageBox *)> &inside = {})
{
    // The answerer's timer starts in its constructor and ticks inside the event loop of the modal
    // box, which is how a box gets answered while `action` is still blocked. `examiner` has to be
    // set before `action` runs, or the box would be answered without being inspected.
    ModalAnswerer answers;
    answers.examiner = inside;
    action();
    return answers.boites;
}

// Where on the label each link lies, found by moving the pointer across it.
QMap<QString, QPoint> link_positions(QLabel *label)
{
    // QMap keeps its keys sorted, so callers walk the links in the order of their addresses, not
    // in their order on the label.
    QMap<QString, QPoint> positions;
    QString hovered;
    // The lambda writes to a local by reference, hence the disconnect before returning: the label
    // outlives this function.
    const auto connection = QObject::connect(label, &QLabel::linkHovered,
                                             [&](const QString &link) { hovered = link; });
    // A grid of 3 pixels is fine enough to land on a line of text without sending an event for
    // each pixel.
    for (int y = 0; y < label->height(); y += 3) {
        for (int x = 0; x < label->width(); x += 3) {
            // Cleared before each move, so that a non-empty value was reported by this very point
            // and not by an earlier one.
            hovered.clear();
            const QPoint point(x, y);
            QMouseEvent move(QEvent::MouseMove, point, label->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers synchronously: `hovered` is already up to date on the next line.
            QApplication::sendEvent(label, &move);
            // The first point found is kept, the topmost and then the leftmost. If a link answers
            // at (60, 90) and again at (63, 90), (60, 90) stays.
            if (!hovered.isEmpty() && !positions.contains(hovered))
                positions.insert(hovered, QPoint(x, y));
        }
    }
    QObject::disconnect(connection);
    return positions;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in `_data`
// supplies the rows of its namesake. Each test builds its own window, so no message or simulation
// carries over. A failed QVERIFY or QCOMPARE returns from the slot at once, which is why null and
// size checks stand before the uses they protect.
class MenusTest : public QObject
{
    Q_OBJECT

private slots:
    void menus_and_entries_in_order()
    {
        MainWindow window;
        const QList<QAction *> menus = window.menuBar()->actions();
        // Checked before the loop because `m` also indexes `expected`, which has two rows.
        QCOMPARE(menus.size(), 2);

        // An empty text stands for a separator.
        const QList<QPair<QString, QStringList>> expected = {
            {texte("&Fichier"),
             {texte("📄 Exporter en PDF"), texte("📊 Exporter en Excel"), QString(),
              texte("🚪 Quitter")}},
            {texte("&Aide"),
             {texte("🌐 Visiter ") + texte(WEBSITE_LABEL), texte("⭐ Voir sur GitHub"), QString(),
              texte("\u2139\uFE0F À propos")}},
        };
        for (int m = 0; m < menus.size(); ++m) {
            QCOMPARE(menus[m]->text(), expected[m].first);
            QMenu *menu = menus[m]->menu();
            QVERIFY(menu);
            const QList<QAction *> actions = menu->actions();
            QStringList texts;
            for (QAction *action : actions) {
                // Separators count in the comparison: the first menu gives PDF, Excel, an empty
                // string, then Quitter, so a moved or missing separator fails too.
                texts << (action->isSeparator() ? QString() : action->text());
                if (action->isSeparator())
                    continue;
                // The actions belong to the window itself, not to the menu that lists them.
                QCOMPARE(action->parent(), &window);
                QVERIFY(action->shortcut().isEmpty());
                QVERIFY(action->icon().isNull());
                QCOMPARE(action->toolTip(), action->text());  // Qt's default: the text
                // browsing_the_menus_keeps_the_message builds on this: its entries have no tip to
                // show.
                QVERIFY(action->statusTip().isEmpty());
                QVERIFY(!action->isCheckable());
                QVERIFY(action->isEnabled());
                QVERIFY(action->isVisible());
            }
            QCOMPARE(texts, expected[m].second);
        }
    }

    void alt_letter_opens_its_menu_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("title");
        // The letter after the ampersand is the one Alt reaches, so "&Fichier" answers to Alt+F.
        QTest::newRow("Alt+F") << Qt::Key_F << texte("&Fichier");
        QTest::newRow("Alt+A") << Qt::Key_A << texte("&Aide");
    }

    void alt_letter_opens_its_menu()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QString, title);
        MainWindow window;
        window.show();
        window.activateWindow();
        // Mnemonics are matched for the active window, so being shown is not enough before sending
        // the key.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, key, Qt::AltModifier);
        QAction *active = window.menuBar()->activeAction();
        QVERIFY(active);
        QCOMPARE(active->text(), title);
        // The popup may appear a little after the key is handled, so this retries while events
        // run.
        QTRY_VERIFY(active->menu()->isVisible());
        // An open popup takes keyboard and mouse input; it is closed before the window is
        // destroyed and the next row starts.
        active->menu()->close();
    }

    void startup_message()
    {
        // The window is not shown here: the message must be there as soon as it is constructed.
        MainWindow window;
        QCOMPARE(window.statusBar()->currentMessage(),
                 texte("💰 Orvanne Tools - Gratuit & Open Source - ") + texte(WEBSITE_URL));
    }

    void first_confirmation_replaces_startup_message()
    {
        MainWindow window;
        window.show();
        QPushButton *calculer = find_button(window, texte("🔢 Calculer les scénarios"));
        QVERIFY2(calculer, "the comparison tab's button");
        // No tab is selected first; QTest sends the click directly to the button.
        QTest::mouseClick(calculer, Qt::LeftButton);
        QCOMPARE(window.statusBar()->currentMessage(), texte("✅ Comparaison calculée"));
    }

    // Crossing the menus, whose entries have no status tip, leaves the last
    // confirmation in place.
    void browsing_the_menus_keeps_the_message()
    {
        MainWindow window;
        window.show();
        QPushButton *calculer = find_button(window, texte("🔢 Calculer les scénarios"));
        QVERIFY2(calculer, "the comparison tab's button");
        // Puts a known confirmation in the status bar first, so that the final check cannot be met
        // by the startup message.
        QTest::mouseClick(calculer, Qt::LeftButton);
        for (QMenu *menu : window.menuBar()->findChildren<QMenu *>()) {
            for (QAction *action : menu->actions())
                action->showStatusText(window.menuBar());  // as a hovered entry does
        }
        QCOMPARE(window.statusBar()->currentMessage(), texte("✅ Comparaison calculée"));
    }

    void link_entries_open_their_address_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("website") << texte("🌐 Visiter ") + texte(WEBSITE_LABEL)
                                 << QUrl(texte(WEBSITE_URL));
        QTest::newRow("GitHub") << texte("⭐ Voir sur GitHub") << QUrl(texte(GITHUB_URL));
    }

    void link_entries_open_their_address()
    {
        QFETCH(QString, text);
        QFETCH(QUrl, address);
        UrlCatcher browser;
        // Handlers are registered by scheme, so any address of that scheme goes to `browser`
        // instead of the desktop. "open" is the name of the slot Qt invokes on it.
        QDesktopServices::setUrlHandler(address.scheme(), &browser, "open");
        MainWindow window;
        QAction *action = entry(window, texte("&Aide"), text);
        QVERIFY(action);
        action->trigger();
        // Done before the comparison, since a mismatch would return and leave the handler
        // registered for later tests.
        QDesktopServices::unsetUrlHandler(address.scheme());
        // Comparing the whole list also rejects an address opened twice.
        QCOMPARE(browser.opened, QList<QUrl>({address}));
    }

    void about_box()
    {
        UrlCatcher browser;
        const QUrl site(texte(WEBSITE_URL));
        const QUrl github(texte(GITHUB_URL));
        QDesktopServices::setUrlHandler(site.scheme(), &browser, "open");
        // If both addresses share a scheme, this merely repeats the registration above.
        QDesktopServices::setUrlHandler(github.scheme(), &browser, "open");

        MainWindow window;
        window.show();
        QAction *about = entry(window, texte("&Aide"), texte("\u2139\uFE0F À propos"));
        QVERIFY(about);
        // Filled by `inspect` while the box is open and checked after it has closed, when its
        // widgets can no longer be relied on.
        QStringList standard_buttons;
        QMap<QString, QPoint> links;
        bool links_open_externally = false;
        // Runs inside the answerer's timer slot. The box is already listed as handled and its OK
        // click is queued after this returns, so waiting for exposure and clicking links here does
        // not close it early.
        const auto inspect = [&](QMessageBox *open) {
            for (QAbstractButton *b : open->buttons())
                standard_buttons << QString::number(open->standardButton(b));
            // This is the object name Qt itself gives to the label holding a message box's text.
            auto *label = open->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            // The label needs its final layout before it is scanned. On an early return `links`
            // stays empty and the flag false, so the checks further down fail.
            if (!label || !QTest::qWaitForWindowExposed(open))
                return;
            links_open_externally = label->openExternalLinks();
            links = link_positions(label);
            for (const QPoint &where : std::as_const(links))
                QTest::mouseClick(label, Qt::LeftButton, {}, where);
        };
        const QList<BoiteVue> boxes = boxes_answered([about] { about->trigger(); }, inspect);
        QDesktopServices::unsetUrlHandler(site.scheme());
        QDesktopServices::unsetUrlHandler(github.scheme());

        QVERIFY(!boxes.isEmpty());
        const BoiteVue &box = boxes.first();
        QCOMPARE(box.titre, texte("À propos"));
        QCOMPARE(box.parent, &window);
        QCOMPARE(standard_buttons, QStringList({QString::number(QMessageBox::Ok)}));

        // The body as Qt's rich text reads it, block by block.
        QTextDocument body;
        body.setHtml(box.texte);
        struct Block
        {
            QString text;
            // 0 for ordinary text, otherwise the level of the HTML heading, such as 2 for h2.
            int heading;
            bool rule;
        };
        // U+2028 is how QTextDocument stores a line break within a paragraph, so text on both
        // sides of it remains one block. A horizontal rule is a block of its own with no text.
        const QList<Block> expected = {
            {texte("💰 Orvanne Tools"), 2, false},
            {texte("Version 1.0.0"), 0, false},
            {texte("Gratuit & Open Source"), 0, false},
            {QString(), 0, true},
            {texte("Simulateur de crédit immobilier développé par\u2028Valmirez"), 0, false},
            {texte("🌐 ") + texte(WEBSITE_URL) + texte("\u2028⭐ GitHub"), 0, false},
            {QString(), 0, true},
            {QString(), 0, false},
        };
        QList<Block> blocks;
        QStringList bold;
        QList<QPair<QString, QString>> anchors;
        for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
            blocks.append(
                {block.text(), block.blockFormat().headingLevel(),
                 block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)});
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Headings are left out because Qt's HTML import makes them bold by default; the
                // list keeps the emphasis set within the body.
                if (fragment.charFormat().fontWeight() >= QFont::Bold
                    && block.blockFormat().headingLevel() == 0)
                    bold << fragment.text();
                if (fragment.charFormat().isAnchor())
                    anchors.append({fragment.charFormat().anchorHref(), fragment.text()});
            }
        }
        // Equal sizes are required before both lists are indexed together.
        QCOMPARE(blocks.size(), expected.size());
        for (int i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks[i].text, expected[i].text);
            QCOMPARE(blocks[i].heading, expected[i].heading);
            QCOMPARE(blocks[i].rule, expected[i].rule);
        }
        QCOMPARE(bold, QStringList({texte("Gratuit & Open Source"), texte("Valmirez")}));
        QCOMPARE(anchors,
                 (QList<QPair<QString, QString>>(
                     {{site.toString(), site.toString()}, {github.toString(), texte("GitHub")}})));

        // Both links are live: a click on each reaches the browser.
        QVERIFY(links_open_externally);
        // Sorted keys put the GitHub address first, although the body shows the website first; the
        // clicks followed the same sorted order.
        QCOMPARE(links.keys(), QStringList({github.toString(), site.toString()}));
        QCOMPARE(browser.opened, QList<QUrl>({github, site}));  // clicked in that order
    }

    // The menu's exports run the very operations of the amortization tab's
    // buttons: the same box, whichever tab is shown.
    void exports_from_menu_match_the_buttons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("Excel before any simulation")
            << texte("📊 Exporter en Excel") << texte("Erreur")
            << texte("Lancez d'abord une simulation.") << int(QMessageBox::Warning);
        // The address in the notice is built from WEBSITE_URL, so changing that constant changes
        // the expected text with it.
        const QString notice = texte("Pour un export PDF complet avec graphiques,\nvisitez ")
            + texte(WEBSITE_URL) + texte("/simulateur");
        QTest::newRow("PDF notice") << texte("📄 Exporter en PDF") << texte("Export PDF") << notice
                                    << int(QMessageBox::Information);
    }

    void exports_from_menu_match_the_buttons()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, icon);
        MainWindow window;
        window.show();
        QAction *action = entry(window, texte("&Fichier"), text);
        QVERIFY(action);
        // The menu entry and the tab's button carry the same text, so one column finds both.
        QPushButton *tab_button = find_button(window, text);
        QVERIFY2(tab_button, "the amortization tab's button");

        // Both routes run on the same fresh window with no simulation launched, which the Excel
        // row needs to get its warning.
        const QList<BoiteVue> from_menu = boxes_answered([action] { action->trigger(); });
        const QList<BoiteVue> from_button
            = boxes_answered([tab_button] { QTest::mouseClick(tab_button, Qt::LeftButton); });
        for (const QList<BoiteVue> &boxes : {from_menu, from_button}) {
            // first() on an empty list is invalid, so a route that opened no box fails here.
            QVERIFY(!boxes.isEmpty());
            const BoiteVue &box = boxes.first();
            QCOMPARE(box.titre, title);
            QCOMPARE(box.texte, message);
            QCOMPARE(int(box.icone), icon);
            QCOMPARE(box.parent, &window);
        }
    }

    // Last: it runs the application's event loop to its end.
    void quitter_ends_the_event_loop_with_zero()
    {
        MainWindow window;
        window.show();
        // The window has to be really on screen, since the end of the test counts on its closing
        // being noticed as that of the last window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction *quitter = entry(window, texte("&Fichier"), texte("🚪 Quitter"));
        QVERIFY(quitter);
        QSignalSpy last_closed(qApp, &QGuiApplication::lastWindowClosed);

        // Queued so that it fires once exec() is running; a quit requested before the loop starts
        // would have no effect on it.
        QTimer::singleShot(0, quitter, &QAction::trigger);
        QTimer guard;  // a loop that does not end fails instead of hanging
        guard.setSingleShot(true);
        // A distinct exit code turns a timeout after 5 seconds into a failed comparison with 0.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        const int result = QApplication::exec();

        QCOMPARE(result, 0);
        QVERIFY(!window.isVisible());
        // The spy was set up before the loop started, so it counts each emission: quitting must
        // close the window once, not just stop the loop.
        QCOMPARE(last_closed.count(), 1);
    }
};

// Supplies a main() that creates the QApplication the widgets need and runs the slots.
QTEST_MAIN(MenusTest)
#include "menus_test.moc"
