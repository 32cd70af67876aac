#include "main_window.h"

#include "accessible.h"
#include "accessible_factory.h"
#include "colors.h"
#include "input_field.h"
#include "orvanne_config.h"
#include "qt_string.h"
#include "scrolling_page.h"
#include "stylesheet.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Room left around a control that gets the focus when its page scrolls it into
// view: its group box's edge, not the next control, shows beyond it.
constexpr int FOCUS_MARGIN = 12;

// The window's minimum size, and the window itself, against the screen it is on.
//
// Whole pages: the paddings, margins and font sizes stacked from the menu bar down
// to the last result card take about 800 pixels even if each line of text were no
// taller than its font size, and real fonts' lines are taller (Arial's about 1.12
// times the size): the pages need more than 800 pixels of height, and Qt's minimum
// for the tab widget leaves out the pane's padding and the extra lines of
// word-wrapped text, so at 1200 x 800 the result cards would cut their values in
// half. At the window's first show, when every page has its geometry and before
// the window reaches the screen, the minimum grows by what the most squeezed page
// lacks at the minimum size; it never goes below 1200 x 800.
//
// The screen: where the screen's available area cannot hold that minimum with the
// window's frame (a 1366 x 768 laptop, a 1920 x 1080 screen at 150 %), the minimum
// shrinks to what the area holds, the window shrinks into the area, and each page
// scrolls within its tab. Judged again when the window moves to another screen,
// when its screen's area or scale changes, and when its frame changes; wherever the
// minimum fits, the window is the one above, with no scroll bar.
//
// The frame: a window manager on X11 frames the window after it is shown and
// moves it. On Wayland, where the compositor draws no frame (GNOME's mutter), Qt
// draws its own decoration around the window, adds it only after the first show
// or when the decoration plugin changes, and tells the window neither by a Move nor
// by a Resize: a client never learns its position. So the frame's margins are read
// from the window's handle at each of its events, and any change fits the window
// again, title bar included.
class WindowOnScreen : public QObject
{
public:
    WindowOnScreen(QWidget *window, QTabWidget *tabs)
        : QObject(window)
        , window(window)
        , tabs(tabs)
    {
        window->installEventFilter(this);
        // Whatever moves the focus (Tab, a label's shortcut, a click, the program),
        // the control that gets it is shown whole.
        connect(qApp, &QApplication::focusChanged, this, &WindowOnScreen::show_focus);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (handle != nullptr && watched == handle) {
            // A hidden window, closed or on its way out, has nothing to fit.
            if (handle->isVisible() && handle->frameMargins() != fitted_margins)
                fit();
            return false;
        }
        if (watched != window)
            return false;
        if (event->type() == QEvent::Show) {
            if (!whole.isValid()) {
                whole = pages_whole();
                handle = window->windowHandle();
                handle->installEventFilter(this);
                connect(handle, &QWindow::screenChanged, this, &WindowOnScreen::follow_screen);
                follow_screen(handle->screen());
            }
        } else if (event->type() == QEvent::Move) {
            // The window manager has framed or placed the window: the frame's
            // size may be known only now.
            fit();
        }
        return false;
    }

private:
    // The least size at which every page is whole.
    QSize pages_whole() const
    {
        // Every page gets the room of the one shown; what the window holds beyond
        // its minimum goes to the tab widget.
        const auto *shown = static_cast<ScrollingPage *>(tabs->currentWidget());
        const QSize room = shown->maximumViewportSize();
        const int width = room.width() - (window->width() - window->minimumWidth());
        const int height = room.height() - (window->height() - window->minimumHeight());
        QSize missing(0, 0);
        for (int i = 0; i < tabs->count(); ++i) {
            const QWidget *page = static_cast<ScrollingPage *>(tabs->widget(i))->page();
            const QSize least = page->minimumSizeHint();
            int needed = least.height();
            if (page->hasHeightForWidth())
                needed = std::max(needed, page->heightForWidth(std::max(width, least.width())));
            missing = missing.expandedTo(QSize(least.width() - width, needed - height));
        }
        return window->minimumSize() + missing;
    }

    void follow_screen(QScreen *now)
    {
        if (screen != nullptr)
            disconnect(screen, nullptr, this, nullptr);
        screen = now;
        if (screen == nullptr)
            return;
        connect(screen, &QScreen::availableGeometryChanged, this, &WindowOnScreen::fit);
        connect(screen, &QScreen::geometryChanged, this, &WindowOnScreen::fit);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &WindowOnScreen::fit);
        fit();
    }

    // Sets the minimum for the screen; shrinks and moves the window, frame and all,
    // into the screen's available area when it does not fit. A window that fits
    // is left where the window manager or the user put it.
    void fit()
    {
        if (!whole.isValid() || screen == nullptr || fitting)
            return;
        fitting = true;
        const QRect area = screen->availableGeometry();
        // The handle's margins, not the widget's frame geometry, which Qt updates
        // only on a Move or a Resize.
        fitted_margins = handle->frameMargins();
        QSize frame_size(fitted_margins.left() + fitted_margins.right(),
                         fitted_margins.top() + fitted_margins.bottom());
        // At a fractional scale the frame's size in logical pixels is rounded, and
        // may come out a pixel short of the screen pixels it takes.
        const qreal ratio = window->devicePixelRatioF();
        if (ratio != std::floor(ratio))
            frame_size += QSize(1, 1);
        const QSize room = area.size() - frame_size;
        const QSize minimum = whole.boundedTo(room);
        if (window->minimumSize() != minimum)
            window->setMinimumSize(minimum);
        if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const QSize size = window->size().boundedTo(room).expandedTo(minimum);
            const bool resized = size != window->size();
            if (resized)
                window->resize(size);
            // Frame and all within the area, the top edge last so that the title
            // bar stays on screen whatever else gives.
            const QPoint frame_corner =
                window->geometry().topLeft() - QPoint(fitted_margins.left(), fitted_margins.top());
            QPoint corner = frame_corner;
            const QSize outer = size + frame_size;
            corner.setX(
                std::max(area.left(), std::min(corner.x(), area.right() + 1 - outer.width())));
            corner.setY(
                std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - outer.height())));
            if (resized && corner != frame_corner)
                window->move(corner);
        }
        fitting = false;
    }

    void show_focus(QWidget *, QWidget *now)
    {
        if (now == nullptr || now->window() != window)
            return;
        for (int i = 0; i < tabs->count(); ++i) {
            auto *area = static_cast<ScrollingPage *>(tabs->widget(i));
            area->show_whole(now, FOCUS_MARGIN);
        }
    }

    QWidget *window;
    QTabWidget *tabs;
    QPointer<QWindow> handle;  // the window's own, from the first show
    QPointer<QScreen> screen;
    QMargins fitted_margins;  // the frame's margins when the window was last fitted
    QSize whole;              // invalid until the first show
    bool fitting = false;
};

}  // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("%1 v%2").arg(to_qstring(APP_NAME), to_qstring(APP_VERSION)));
    setMinimumSize(1200, 800);
    setStyleSheet(STYLESHEET);
    current_result.reset();
    // Before any widget has an interface: Qt keeps the first one made.
    install_accessible_widgets();
    setup_ui();
    setup_menu();
    setup_statusbar();
    // The keyboard starts where the user starts: in the amount of the first tab.
    montant_input->input()->setFocus();
}

void MainWindow::setup_ui()
{
    auto *central = new QWidget;
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(15);
    layout->addWidget(create_header());

    auto *tabs = new QTabWidget;
    // Each page with its title and the name a screen reader announces for its tab,
    // French words without the title's pictograph.
    const auto onglet = [tabs](QWidget *page, const QString &titre, const QString &nom) {
        const int index = tabs->addTab(new ScrollingPage(page), titre);
        tabs->tabBar()->setAccessibleTabName(index, nom);
    };
    onglet(create_simulation_tab(), QStringLiteral("🏠 Simulation Crédit"),
           QStringLiteral("Simulation crédit"));
    onglet(create_capacite_tab(), QStringLiteral("💰 Capacité d'Emprunt"),
           QStringLiteral("Capacité d'emprunt"));
    onglet(create_comparaison_tab(), QStringLiteral("📊 Comparaison"),
           QStringLiteral("Comparaison"));
    onglet(create_amortissement_tab(), QStringLiteral("📋 Amortissement"),
           QStringLiteral("Amortissement"));
    layout->addWidget(tabs);
    new WindowOnScreen(this, tabs);
}

QWidget *MainWindow::create_header()
{
    auto *banner = new QFrame;
    // The bare "QFrame" selector reaches the two labels too, which are frames.
    banner->setStyleSheet(
        QStringLiteral("QFrame {"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 %1, stop:1 %2);"
                       " border-radius: 12px;"
                       " padding: 10px; }")
            .arg(to_qstring(COLORS["primary"]), to_qstring(COLORS["primary_dark"])));
    auto *layout = new QHBoxLayout(banner);

    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("💰 %1").arg(to_qstring(APP_NAME)));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: bold;"));
    make_accessible(title, to_qstring(APP_NAME));
    titles->addWidget(title);
    auto *subtitle
        = new QLabel(QStringLiteral("Simulateur de crédit immobilier gratuit et open source"));
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8); font-size: 13px;"));
    titles->addWidget(subtitle);

    layout->addLayout(titles);
    layout->addStretch();

    auto *site_button
        = new QPushButton(QStringLiteral("🌐 %1").arg(to_qstring(WEBSITE_LABEL).toLower()));
    site_button->setStyleSheet(QStringLiteral("QPushButton {"
                                              " background-color: rgba(255,255,255,0.2);"
                                              " color: white;"
                                              " border: 1px solid rgba(255,255,255,0.3); }"
                                              "QPushButton:hover {"
                                              " background-color: rgba(255,255,255,0.3); }"));
    site_button->setCursor(Qt::PointingHandCursor);
    make_accessible(site_button, QStringLiteral("Visiter %1").arg(to_qstring(WEBSITE_LABEL)),
                    QStringLiteral("Ouvre le site dans le navigateur"));
    connect(site_button, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(to_qstring(WEBSITE_URL))); });
    layout->addWidget(site_button);
    return banner;
}
