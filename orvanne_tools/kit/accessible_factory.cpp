/*
 * Picks the accessible interface of an object from its class name and, for line edits and labels,
 * its object name. Installed as a Qt factory, it is called with the object's own class name, then
 * with each base class's until a factory answers, so a subclass of QComboBox is still matched.
 * Whatever it declines falls back to Qt's interface.
 */
#include "accessible_factory.h"

#include "accessible_menu_entry.h"
#include "accessible_text.h"
#include "announcer.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// The icon of a message box, which Qt leaves without a name (6.4.2 and 6.8.2).
class MessageIconAccessible : public QAccessibleWidget
{
public:
    explicit MessageIconAccessible(QLabel *icon)
        : QAccessibleWidget(icon, QAccessible::Graphic)
    { }

    // Replaces only the Name, and only when none was set on the label; other queries keep the
    // inherited answer.
    QString text(QAccessible::Text t) const override
    {
        const auto *box = qobject_cast<const QMessageBox *>(widget()->parentWidget());
        if (t != QAccessible::Name || box == nullptr || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        switch (box->icon()) {
        case QMessageBox::Information:
            return QStringLiteral("Information");
        case QMessageBox::Warning:
            return QStringLiteral("Avertissement");
        case QMessageBox::Critical:
            return QStringLiteral("Erreur");
        case QMessageBox::Question:
            return QStringLiteral("Question");
        case QMessageBox::NoIcon:
            break;
        }
        // Reached with NoIcon, which a box also reports when it shows a custom pixmap: a generic
        // name rather than silence.
        return QStringLiteral("Icône");
    }
};

}  // namespace

QAccessibleInterface *make_accessible_interface(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String("QLineEdit")) {
        auto *edit = qobject_cast<QLineEdit *>(object);
        // A spin box presents its own line edit's text; Qt gives that one none.
        if (edit != nullptr && edit->objectName() != QLatin1String("qt_spinbox_lineedit"))
            return make_line_edit_accessible(edit);
    } else if (class_name == QLatin1String("QComboBox")) {
        if (auto *combo = qobject_cast<QComboBox *>(object))
            return make_combo_box_accessible(combo);
    } else if (class_name == QLatin1String("QLabel")) {
        auto *label = qobject_cast<QLabel *>(object);
        // QMessageBox gives its icon label this object name; other labels get nullptr and keep
        // Qt's interface.
        if (label != nullptr && label->objectName() == QLatin1String("qt_msgboxex_icon_label"))
            return new MessageIconAccessible(label);
    } else if (class_name == QLatin1String("QAction")) {
        if (auto *action = qobject_cast<QAction *>(object))
            return make_menu_entry_accessible(action);
    } else if (class_name == QLatin1String("Announcer")) {
        // The stock widget interface is enough here, as only the role differs.
        if (auto *announcer = qobject_cast<Announcer *>(object))
            return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    // Also reached when a class name matched but the cast or the object name did not.
    return nullptr;
}

void install_accessible_widgets()
{
    // Qt asks the factory installed last first, and keeps one copy of each.
    QAccessible::installFactory(&make_accessible_interface);
}
