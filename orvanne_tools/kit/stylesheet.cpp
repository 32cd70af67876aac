/*
 * Turns a template with colour markers into the finished style sheet, once, before main starts.
 * The markers and their colours come from one constant table, which the builder walks to replace
 * them. Apart from that sheet, one function builds the style of a field caption on request, and
 * another makes up for the sheet's first font family where the system lacks it.
 */
#include "stylesheet.h"

#include "colors.h"
#include "qt_string.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <array>
#include <string_view>

namespace {

// The sheet with each palette colour named by its key in braces; "white" is Qt's
// named colour and stays as written.
constexpr std::string_view MODELE = R"(
QMainWindow { background-color: {background}; }
QWidget { font-family: 'Segoe UI', Arial, sans-serif; font-size: 13px; color: {text}; }
QGroupBox {
    background-color: {surface}; border: 1px solid {border}; border-radius: 12px;
    margin-top: 20px; padding: 20px; padding-top: 35px;
}
QGroupBox::title {
    subcontrol-origin: margin; subcontrol-position: top left; padding: 8px 16px;
    background-color: {primary}; color: white; border-radius: 8px;
    font-weight: bold; font-size: 14px;
}
QLabel { color: {text}; padding: 2px; }
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox {
    background-color: {surface}; border: 2px solid {border}; border-radius: 8px;
    padding: 10px 15px; font-size: 14px; min-height: 20px;
}
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus {
    border-color: {primary};
}
QPushButton {
    background-color: {primary}; color: white; border: none; border-radius: 8px;
    padding: 12px 24px; font-weight: bold; font-size: 14px; min-height: 20px;
}
QPushButton:hover { background-color: {primary_dark}; }
QPushButton:pressed { background-color: {primary}; }
QPushButton#secondaryButton {
    background-color: {surface}; color: {primary}; border: 2px solid {primary};
}
QPushButton#secondaryButton:hover { background-color: {primary}; color: white; }
QPushButton#successButton { background-color: {success}; }
QPushButton#warningButton { background-color: {warning}; color: {text}; }
QSlider::groove:horizontal {
    border: none; height: 8px; background: {border}; border-radius: 4px;
}
QSlider::handle:horizontal {
    background: {primary}; width: 20px; height: 20px; margin: -6px 0; border-radius: 10px;
}
QSlider::sub-page:horizontal { background: {primary}; border-radius: 4px; }
QTabWidget::pane {
    border: 1px solid {border}; border-radius: 12px; background-color: {surface};
    padding: 10px;
}
QTabBar::tab {
    background-color: {background}; border: 1px solid {border}; border-bottom: none;
    padding: 12px 24px; margin-right: 4px;
    border-top-left-radius: 8px; border-top-right-radius: 8px; font-weight: bold;
}
QTabBar::tab:selected { background-color: {surface}; color: {primary}; }
QTableWidget {
    background-color: {surface}; border: 1px solid {border}; border-radius: 8px;
    gridline-color: {border};
}
QTableWidget::item { padding: 8px; }
QHeaderView::section {
    background-color: {primary}; color: white; padding: 10px; border: none;
    font-weight: bold;
}
QScrollBar:vertical { background: {background}; width: 12px; border-radius: 6px; }
QScrollBar::handle:vertical { background: {border}; border-radius: 6px; min-height: 30px; }
QScrollBar::handle:vertical:hover { background: {primary}; }
QStatusBar { background-color: {surface}; border-top: 1px solid {border}; }
QMenuBar { background-color: {surface}; border-bottom: 1px solid {border}; }
QMenuBar::item:selected { background-color: {primary}; color: white; border-radius: 4px; }
QMenu {
    background-color: {surface}; border: 1px solid {border}; border-radius: 8px;
    padding: 8px;
}
QMenu::item { padding: 8px 24px; border-radius: 4px; }
QMenu::item:selected { background-color: {primary}; color: white; }
)";

// One replacement in the template. The views point to string literals, which last as long as the
// program.
struct Couleur
{
    // Includes both braces, so "{primary}" cannot match inside "{primary_dark}" and the order of
    // the table does not matter.
    std::string_view marque;
    std::string_view couleur;
};

// The eight palette entries that the sheet uses.
constexpr std::array<Couleur, 8> COULEURS {{
    {"{background}", COLORS["background"]},
    {"{text}", COLORS["text"]},
    {"{surface}", COLORS["surface"]},
    {"{border}", COLORS["border"]},
    {"{primary}", COLORS["primary"]},
    {"{primary_dark}", COLORS["primary_dark"]},
    {"{success}", COLORS["success"]},
    {"{warning}", COLORS["warning"]},
}};

// A marker used in the template needs its row in COULEURS: without one it stays in the sheet as
// plain text, where Qt expects a colour.
QString construire_feuille()
{
    QString feuille = to_qstring(MODELE);
    // Each pass replaces every occurrence of one marker: "color: {text};" becomes "color:
    // #1E293B;". The colours hold no braces, so a later pass cannot alter what an earlier one put
    // in. The braces of the rules themselves are followed by a space or a line break and match no
    // marker.
    for (const Couleur &c : COULEURS)
        feuille.replace(to_qstring(c.marque), to_qstring(c.couleur));
    return feuille;
}

}  // namespace

// Built from constant data during static initialisation; the window reads it only
// once main runs.
const QString STYLESHEET = construire_feuille();

// Has no selector, so it applies to the widget it is set on. A widget's own sheet wins over the
// application's, which lets these 12px stand against the 13px that STYLESHEET gives every QWidget.
QString style_legende_champ()
{
    return QStringLiteral("color: %1; font-size: 12px; font-weight: bold;")
        .arg(to_qstring(COLORS["text_secondary"]));
}

// Call it once the application object exists, as the font database needs it. Where Segoe UI is
// installed, nothing changes.
void substitute_missing_fonts()
{
    const QString segoe = QStringLiteral("Segoe UI");
    if (QFontDatabase::hasFamily(segoe))
        return;
    // QFontInfo gives the family the system really picks for Arial, which may have another name
    // where Arial is missing too. Registering that name makes the substitute a font that is
    // present.
    QFont::insertSubstitution(segoe, QFontInfo(QFont(QStringLiteral("Arial"))).family());
}
