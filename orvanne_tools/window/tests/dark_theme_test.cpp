// Under a dark desktop palette, given to the application before the window is
// built as a dark theme does, every box the program opens keeps dark text on a
// light background, at the 4.5:1 contrast of WCAG AA or better: measured on the
// pixels the box paints.
#include "main_window.h"

#include "input_field.h"
#include "main_window_access.h"
#include "startup.h"
#include "stylesheet.h"
#include "window_test_helpers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>

namespace {

// A dark palette as GNOME's dark theme gives it (Adwaita-dark), every role set.
QPalette dark_palette()
{
    QPalette palette;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, QColor(0x35, 0x35, 0x35)},
        {QPalette::WindowText, QColor(0xee, 0xee, 0xec)},
        {QPalette::Base, QColor(0x2d, 0x2d, 0x2d)},
        {QPalette::AlternateBase, QColor(0x35, 0x35, 0x35)},
        {QPalette::Text, QColor(0xee, 0xee, 0xec)},
        {QPalette::Button, QColor(0x35, 0x35, 0x35)},
        {QPalette::ButtonText, QColor(0xee, 0xee, 0xec)},
        {QPalette::BrightText, Qt::white},
        {QPalette::Light, QColor(0x4a, 0x4a, 0x4a)},
        {QPalette::Midlight, QColor(0x3e, 0x3e, 0x3e)},
        {QPalette::Dark, QColor(0x1e, 0x1e, 0x1e)},
        {QPalette::Mid, QColor(0x2a, 0x2a, 0x2a)},
        {QPalette::Shadow, Qt::black},
        {QPalette::Highlight, QColor(0x15, 0x53, 0x9e)},
        {QPalette::HighlightedText, Qt::white},
        {QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35)},
        {QPalette::ToolTipText, Qt::white},
        {QPalette::PlaceholderText, QColor(0x8b, 0x8e, 0x8f)},
        {QPalette::Link, QColor(0x35, 0x84, 0xe4)},
    };
    for (const auto &[role, color] : roles)
        palette.setColor(role, color);
    return palette;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(QColor color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The commonest colour of image within rect: the background of a text.
QColor background(const QImage &image, QRect rect)
{
    std::map<QRgb, int> counts;
    rect &= image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb commonest = 0;
    int most = -1;
    for (const auto &[rgb, count] : counts) {
        if (count > most) {
            most = count;
            commonest = rgb;
        }
    }
    return QColor::fromRgb(commonest);
}

// Whether some pixel of image within rect has ink's colour: the text is painted
// in it, not only announced by a palette.
bool painted(const QImage &image, QRect rect, QColor ink)
{
    rect &= image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                    + std::abs(c.blue() - ink.blue())
                <= 12)
                return true;
        }
    }
    return false;
}

// One text of a box: where it lies in the box's picture and the colours it is
// written in.
struct Text
{
    QString what;
    QRect rect;
    QList<QColor> inks;
};

// The texts a label writes: the label's text colour, and its links' where it has
// links.
Text label_text(const QString &what, const QLabel *label, const QWidget *box)
{
    Text text {what,
               QRect(label->mapTo(box, QPoint(0, 0)), label->size()),
               {label->palette().color(label->foregroundRole())}};
    if (label->text().contains(QStringLiteral("<a ")))
        text.inks << label->palette().color(QPalette::Link);
    return text;
}

// The lowest contrast among the texts of a box's picture; each ink must be
// painted. Writes each text's figure into report.
double lowest_contrast(const QImage &image, const QList<Text> &texts, QStringList *report)
{
    double lowest = 21.0;
    for (const Text &text : texts) {
        const QColor back = background(image, text.rect);
        for (const QColor &ink : text.inks) {
            const double ratio = contrast(ink, back);
            if (!painted(image, text.rect, ink)) {
                report->append(QStringLiteral("%1: %2 not painted").arg(text.what, ink.name()));
                return 0.0;
            }
            report->append(QStringLiteral("%1: %2 on %3 = %4:1")
                               .arg(text.what, ink.name(), back.name())
                               .arg(ratio, 0, 'f', 2));
            lowest = std::min(lowest, ratio);
        }
    }
    return lowest;
}

// A texts-less surface meant to hold the sheet's text colour: the table corner.
double surface_contrast(const QImage &image, const QString &what, QRect rect, QStringList *report)
{
    const QColor text(QStringLiteral("#1E293B"));
    const QColor back = background(image, rect);
    const double ratio = contrast(text, back);
    report->append(QStringLiteral("%1: %2 under %3 = %4:1")
                       .arg(what, text.name(), back.name())
                       .arg(ratio, 0, 'f', 2));
    return ratio;
}

QAction *action_named(MainWindow &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Runs open, which opens a modal box, and measures the box while it is open,
// then closes it.
double measure_modal(const std::function<void()> &open, QStringList *report)
{
    double measured = -1.0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || measured >= 0.0)
            return;
        const QImage image = modal->grab().toImage();
        QList<Text> texts;
        for (const QLabel *label : modal->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty() && label->pixmap().isNull())
                texts << label_text(label->objectName(), label, modal);
        }
        for (const QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->isVisible() && !button->text().isEmpty())
                texts << Text {button->text(),
                               QRect(button->mapTo(modal, QPoint(0, 0)), button->size()),
                               {button->palette().color(button->foregroundRole())}};
        }
        measured = lowest_contrast(image, texts, report);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
    });
    watcher.start(20);
    open();
    return measured;
}

}  // namespace

class DarkThemeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { substitute_missing_fonts(); }

    void every_box_reads_at_aa_data()
    {
        QTest::addColumn<QString>("boite");
        QTest::addColumn<bool>("palette_du_programme");
        QTest::addColumn<bool>("lisible");
        // row, box, the program's palette set at start, readable
        QTest::newRow("error box") << "erreur" << true << true;
        QTest::newRow("About box") << "a propos" << true << true;
        QTest::newRow("PDF notice") << "pdf" << true << true;
        QTest::newRow("save dialog") << "enregistrer" << true << true;
        QTest::newRow("duration popup") << "liste" << true << true;
        QTest::newRow("table corner") << "coin" << true << true;
        // The fault the palette mends: the dark theme alone makes the box unreadable.
        QTest::newRow("error box, theme alone") << "erreur" << false << false;
        QTest::newRow("duration popup, theme alone") << "liste" << false << false;
        QTest::newRow("table corner, theme alone") << "coin" << false << false;
    }

    void every_box_reads_at_aa()
    {
        QFETCH(QString, boite);
        QFETCH(bool, palette_du_programme);
        QFETCH(bool, lisible);
        QApplication::setPalette(dark_palette());
        if (palette_du_programme)
            use_light_palette();
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList report;
        double lowest = -1.0;
        if (boite == QStringLiteral("erreur")) {
            Acces::montant_input(window)->input()->setText(QStringLiteral("abc"));
            lowest = measure_modal(
                [&] { find_button(window, QStringLiteral("🔢 CALCULER"))->click(); }, &report);
        } else if (boite == QStringLiteral("a propos")) {
            lowest = measure_modal(
                [&] { action_named(window, QStringLiteral("ℹ️ À propos"))->trigger(); },
                &report);
        } else if (boite == QStringLiteral("pdf")) {
            lowest = measure_modal(
                [&] { action_named(window, QStringLiteral("📄 Exporter en PDF"))->trigger(); },
                &report);
        } else if (boite == QStringLiteral("enregistrer")) {
            find_button(window, QStringLiteral("🔢 CALCULER"))->click();
            lowest = measure_modal(
                [&] { action_named(window, QStringLiteral("📊 Exporter en Excel"))->trigger(); },
                &report);
            // Qt's own dialog, as under qt6ct or without a platform theme.
            QVERIFY(report.join(u' ').contains(QStringLiteral("fileNameLabel")));
        } else if (boite == QStringLiteral("liste")) {
            window.findChild<QTabWidget *>()->setCurrentIndex(1);
            QComboBox *combo = Acces::cap_duree_combo(window);
            combo->showPopup();
            QAbstractItemView *view = combo->view();
            QTRY_VERIFY(view->isVisible());
            // The item under the pointer is selected, as a hovered item is.
            view->selectionModel()->select(combo->model()->index(3, 0),
                                           QItemSelectionModel::ClearAndSelect);
            QWidget *popup = view->window();
            const QImage image = popup->grab().toImage();
            image.save(QStringLiteral("/tmp/r18/popup.png"));
            QList<Text> texts;
            for (int row = 0; row < combo->count(); ++row) {
                const QModelIndex index = combo->model()->index(row, 0);
                const bool current = view->selectionModel()->isSelected(index);
                const QRect rect = view->visualRect(index).translated(
                    view->viewport()->mapTo(popup, QPoint(0, 0)));
                // A selected item is written in the selection's text colour, or in
                // the item's own where the style paints selections as menu items.
                QColor ink = view->palette().color(QPalette::Text);
                const QColor selected = view->palette().color(QPalette::HighlightedText);
                if (current && painted(image, rect, selected))
                    ink = selected;
                const QString name
                    = combo->itemText(row) + (current ? QStringLiteral(" (selected)") : QString());
                texts << Text {name, rect, {ink}};
            }
            lowest = lowest_contrast(image, texts, &report);
            combo->hidePopup();
        } else if (boite == QStringLiteral("coin")) {
            window.findChild<QTabWidget *>()->setCurrentIndex(2);
            QTableWidget *table = Acces::comparison_table(window);
            QTRY_VERIFY(table->isVisible());
            const QImage image = table->grab().toImage();
            auto *corner = table->findChild<QAbstractButton *>();
            QVERIFY(corner);
            const QHeaderView *rows = table->verticalHeader();
            const QRect strip(rows->mapTo(table, QPoint(0, rows->length())),
                              QSize(rows->width(), rows->height() - rows->length()));
            QVERIFY(strip.height() > 20);
            lowest = std::min(
                surface_contrast(image, QStringLiteral("corner"), corner->geometry(), &report),
                surface_contrast(image, QStringLiteral("empty row headers"),
                                 strip.adjusted(2, 2, -2, -2), &report));
        }
        qInfo("%s", qPrintable(report.join(QStringLiteral("; "))));
        QVERIFY2(lowest >= 0.0, "the box never opened");
        QVERIFY2(!report.isEmpty(), "no text measured");
        if (lisible)
            QVERIFY2(lowest >= 4.5, qPrintable(report.join(u'\n')));
        else
            QVERIFY2(lowest < 4.5, qPrintable(report.join(u'\n')));
    }
};

QTEST_MAIN(DarkThemeTest)
#include "dark_theme_test.moc"
