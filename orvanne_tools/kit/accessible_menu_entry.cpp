/*
 * Presents one QAction as an accessible entry of the menu or menu bar that holds it.
 * make_menu_entry_accessible walks the objects the action is associated with, takes the first menu
 * or menu bar as owner and binds the two. Each query is then answered from those live objects,
 * with nothing cached: place and focus come from the owner, since an action has neither, while
 * name, shortcut and check state come from the action. A submenu, if there is one, is the entry's
 * only child.
 */
#include "accessible_menu_entry.h"

#include "accessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>

namespace {

// "&Fichier" gives "Fichier", "R&&D" gives "R&D".
QString without_mnemonic(const QString &text)
{
    QString plain;
    // A & is skipped and the character after it is copied unexamined, which is how the second & of
    // "R&&D" survives. A & that ends the text has nothing to mark and is kept: "A&" stays "A&".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// An entry of a menu or of the menu bar as Qt presents it, named without the
// pictographs of its text.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuEntryAccessible(QWidget *owner, QAction *action)
        : entry(action)
        , owner(owner)
    { }

    // Both are QPointers, which turn null when Qt destroys their object, so the interface becomes
    // invalid as soon as either is gone.
    bool isValid() const override { return entry && owner; }
    QObject *object() const override { return entry; }
    QWindow *window() const override { return owner ? owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner);
    }
    int childCount() const override { return entry->menu() != nullptr ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && entry->menu() != nullptr
            ? QAccessible::queryAccessibleInterface(entry->menu())
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child != nullptr && entry->menu() != nullptr && child->object() == entry->menu()
            ? 0
            : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu != nullptr && menu->rect().contains(x, y) ? menu : nullptr;
    }
    QRect rect() const override
    {
        QRect rect;
        if (auto *bar = qobject_cast<QMenuBar *>(owner))
            rect = bar->actionGeometry(entry);
        else if (auto *menu = qobject_cast<QMenu *>(owner))
            rect = menu->actionGeometry(entry);
        // actionGeometry answers in the owner's coordinates, but accessibility wants the screen's.
        // With the owner's corner at (300, 200), an entry at (0, 24) is reported at (300, 224),
        // its size unchanged.
        return rect.translated(owner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override
    {
        return entry->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!owner->testAttribute(Qt::WA_WState_Visible) || !entry->isVisible())
            state.invisible = true;
        if (auto *bar = qobject_cast<QMenuBar *>(owner))
            state.focused = bar->activeAction() == entry;
        else if (auto *menu = qobject_cast<QMenu *>(owner))
            state.focused = menu->activeAction() == entry;
        if (owner->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, owner))
            state.hotTracked = true;
        if (entry->isSeparator() || !entry->isEnabled())
            state.disabled = true;
        state.checkable = entry->isCheckable();
        state.checked = entry->isChecked();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        // The mnemonic goes first, then the pictographs: "🚪 &Quitter" becomes "🚪 Quitter", then
        // "Quitter".
        if (t == QAccessible::Name)
            return without_pictographs(without_mnemonic(entry->text()));
        if (t == QAccessible::Accelerator) {
            // A shortcut set on the action wins over the mnemonic of its text.
            if (!entry->shortcut().isEmpty())
                return entry->shortcut().toString();
            return QKeySequence::mnemonic(entry->text()).toString(QKeySequence::NativeText);
        }
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!entry || entry->isSeparator())
            return {};
        return {entry->menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!entry->isEnabled())
            return;
        if (name == pressAction()) {
            entry->trigger();
        } else if (name == showMenuAction()) {
            // An open submenu is closed. Otherwise the entry is made the active one of its bar or
            // menu, so that the owner handles it as its own.
            if (entry->menu() != nullptr && entry->menu()->isVisible())
                entry->menu()->hide();
            else if (auto *bar = qobject_cast<QMenuBar *>(owner))
                bar->setActiveAction(entry);
            else if (auto *menu = qobject_cast<QMenu *>(owner))
                menu->setActiveAction(entry);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAction> entry;
    QPointer<QWidget> owner;
};

}  // namespace

QAccessibleInterface *make_menu_entry_accessible(QAction *action)
{
    // The menu or menu bar that shows the entry.
    for (QObject *owner : action->associatedObjects()) {
        // Other associated objects, such as a tool bar, are passed over. The casts have proved the
        // owner to be a widget, which makes the static_cast valid.
        if (qobject_cast<QMenu *>(owner) != nullptr || qobject_cast<QMenuBar *>(owner) != nullptr)
            return new MenuEntryAccessible(static_cast<QWidget *>(owner), action);
    }
    return nullptr;
}
