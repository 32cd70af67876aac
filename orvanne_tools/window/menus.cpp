// The menu bar, the status bar and the About box of the main window.
#include "main_window.h"

#include "accessible.h"
#include "orvanne_config.h"
#include "qt_string.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>

namespace {

// The menu entries carry no status tip, and Qt shows their empty tip as the
// pointer crosses a menu, which would wipe the last confirmation for a mere
// glance at the menus. Empty tips are not shown; every message stays until the
// next one replaces it.
class KeepStatusMessage : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::StatusTip
            && static_cast<QStatusTipEvent *>(event)->tip().isEmpty();
    }
};

}  // namespace

void MainWindow::setup_menu()
{
    // Entries belong to the window, not to their menus: text only, no shortcut,
    // icon or tip.
    const auto entree = [this](QMenu *menu, const QString &texte) {
        auto *action = new QAction(texte, this);
        menu->addAction(action);
        return action;
    };

    QMenu *fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    connect(entree(fichier, QStringLiteral("📄 Exporter en PDF")), &QAction::triggered, this,
            &MainWindow::export_pdf);
    connect(entree(fichier, QStringLiteral("📊 Exporter en Excel")), &QAction::triggered, this,
            &MainWindow::export_excel);
    fichier->addSeparator();
    connect(entree(fichier, QStringLiteral("🚪 Quitter")), &QAction::triggered, this,
            &MainWindow::close);

    QMenu *aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    connect(entree(aide, QStringLiteral("🌐 Visiter %1").arg(to_qstring(WEBSITE_LABEL))),
            &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(to_qstring(WEBSITE_URL))); });
    connect(entree(aide, QStringLiteral("⭐ Voir sur GitHub")), &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(to_qstring(GITHUB_URL))); });
    aide->addSeparator();
    connect(entree(aide, QStringLiteral("ℹ️ À propos")), &QAction::triggered, this,
            &MainWindow::show_about);
}

void MainWindow::setup_statusbar()
{
    installEventFilter(new KeepStatusMessage(this));
    // A screen reader reads the message as the bar's name, without its pictographs.
    connect(statusBar(), &QStatusBar::messageChanged, statusBar(),
            [bar = statusBar()](const QString &message) {
                bar->setAccessibleName(without_pictographs(message));
            });
    statusBar()->showMessage(QStringLiteral("💰 %1 - Gratuit & Open Source - %2")
                                 .arg(to_qstring(APP_NAME), to_qstring(WEBSITE_URL)));
}

void MainWindow::show_about()
{
    const QString site = to_qstring(WEBSITE_URL).toHtmlEscaped();
    const QString github = to_qstring(GITHUB_URL).toHtmlEscaped();
    // The message box's label opens links itself (QMessageBox turns on
    // openExternalLinks), so both addresses go to the desktop's browser.
    QMessageBox::about(
        this, QStringLiteral("À propos"),
        QStringLiteral("<h2>💰 %1</h2>"
                       "<p>Version %2</p>"
                       "<p><b>Gratuit &amp; Open Source</b></p>"
                       "<hr>"
                       "<p>Simulateur de crédit immobilier développé par<br>"
                       "<b>Valmirez</b></p>"
                       "<p>🌐 <a href=\"%3\">%3</a><br>"
                       "⭐ <a href=\"%4\">GitHub</a></p>"
                       "<hr>"
                       "<p><small></small></p>")
            .arg(to_qstring(APP_NAME).toHtmlEscaped(), to_qstring(APP_VERSION), site, github));
}
