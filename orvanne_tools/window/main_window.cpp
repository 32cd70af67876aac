#include "main_window.h"

#include "accessible.h"
#include "accessible_widgets.h"
#include "colors.h"
#include "input_field.h"
#include "orvanne_config.h"
#include "qt_string.h"
#include "stylesheet.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps every page whole at the window's minimum size. The paddings, margins and
// font sizes stacked from the menu bar down to the last result card take about
// 800 pixels even if each line of text were no taller than its font size, and
// real fonts' lines are taller (Arial's about 1.12 times the size): the pages need
// more than 800 pixels of height, and Qt's minimum for the tab widget leaves out
// the pane's padding and the extra lines of word-wrapped text, so at 1200 x 800
// the result cards would cut their values in half. At the window's first show,
// when every page has its geometry and before the window reaches the screen, the
// minimum height grows by what the most squeezed page lacks at the minimum size;
// it never goes below 1200 x 800.
class WholePagesAtMinimumSize : public QObject
{
public:
    WholePagesAtMinimumSize(QWidget *window, QTabWidget *tabs)
        : QObject(window)
        , window(window)
        , tabs(tabs)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Show) {
            window->removeEventFilter(this);
            adjust();
        }
        return false;
    }

private:
    void adjust()
    {
        // Every page gets the room of the one shown; what the window holds beyond
        // its minimum goes to the tab widget.
        const QSize room = tabs->currentWidget()->size();
        const int width = room.width() - (window->width() - window->minimumWidth());
        const int height = room.height() - (window->height() - window->minimumHeight());
        int missing = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            const QWidget *page = tabs->widget(i);
            int needed = page->minimumSizeHint().height();
            if (page->hasHeightForWidth())
                needed = std::max(needed, page->heightForWidth(width));
            missing = std::max(missing, needed - height);
        }
        if (missing > 0)
            window->setMinimumHeight(window->minimumHeight() + missing);
    }

    QWidget *window;
    QTabWidget *tabs;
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
        const int index = tabs->addTab(page, titre);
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
    new WholePagesAtMinimumSize(this, tabs);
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
