/*
 * Gives Qt accessible interfaces of the program's own for line edits, combo boxes, message box
 * icons, menu entries and the announcer. install_accessible_widgets registers
 * make_accessible_interface as a factory; Qt calls it with a class name and an object, and it
 * returns a new interface, or nullptr to leave the object to other factories. The interfaces keep
 * no copy of what they present: each query reads the widget or action again. Line edits and combo
 * boxes share MendedText, which builds on the text and characterCount that each of them supplies,
 * and menu entries take their names through without_mnemonic and then without_pictographs.
 */
#include "accessible_widgets.h"

#include "announcer.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>

namespace {

// Qt's text queries with the two that fail mended.
class MendedText : public QAccessibleTextInterface
{
public:
    // At the end of the text, Qt (6.4 and 6.8 alike) seeks the end of the word or
    // sentence that starts there, finds none and loops for ever. Asked one
    // character earlier it returns the same item wherever it returns at all, and
    // returns everywhere: the item that ends with the text. -2 stands for the
    // cursor, -1 for the end.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                         int *end) const override
    {
        const int length = characterCount();
        // Both markers are resolved before the test for the end, so a cursor standing at the end
        // is shifted too. In "un mot", of length 6, a word asked at 6, at -1 or with the cursor at
        // 6 is sought at 5, which gives "mot", from 3 to 6.
        if (offset == -2)
            offset = cursorPosition();
        if (offset == -1)
            offset = length;
        // Without length > 0, an empty text would turn offset 0 into -1, the marker for the end.
        // The other boundary types go through unshifted.
        if (offset == length && length > 0
            && (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary))
            offset = length - 1;
        // Qualified, so that Qt's implementation runs and not this override again.
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }

    // Qt reads no attributes here and reports an empty run at each offset, which a
    // screen reader takes as the end of the line; one empty run spans the text.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }
};

// A line edit as Qt presents it, with its text queries mended.
class FieldAccessible : public QAccessibleWidget,
                        public MendedText,
                        public QAccessibleEditableTextInterface
{
public:
    explicit FieldAccessible(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The pointer leaves as void *, so it must already point at the base that was asked for:
        // with several bases, each lies at its own address and a bare this would be read as the
        // wrong one.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        QString str;
        // In an echo mode other than Normal, the value has one star for each character: "abcd" is
        // given as "****", which agrees with characterCount.
        if (t == QAccessible::Value)
            str = shown() ? edit()->text() : QString(edit()->text().size(), u'*');
        // Kinds of text other than Value, and an empty value, are left to QAccessibleWidget. The
        // placeholder serves as the description only when the widget has none of its own.
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = edit()->placeholderText();
        return str;
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value)
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Exactly one of readOnly and editable is set.
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        // The same test as shown(), inverted: a field marked as a password is one whose text
        // queries come back empty.
        if (edit()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        // A line edit has at most one selection, so 0 is the only valid index. Any other index, or
        // no selection, leaves the range at 0, 0.
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *start = edit()->selectionStart();
        *end = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // QLineEdit takes a start and a length, not an end: the range 2 to 5 is passed as 2 and 3.
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        // A reversed range must stop here: for 5 and 4 the length would be -1, which mid takes as
        // "up to the end". The end is excluded, so 2 to 5 gives three characters. Hidden text is
        // never given out.
        if (start > end || !shown())
            return QString();
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }

    // Where the characters are drawn: measured from the text cursor, which Qt
    // places with the alignment and the scrolling of the text.
    QRect characterRect(int offset) const override
    {
        // displayText holds the characters as drawn, masks included, so positions can be given for
        // a password field as well.
        const QString shown_text = edit()->displayText();
        // The offset just past the last character is valid for a cursor but has no character to
        // place, hence the empty rectangle.
        if (offset < 0 || offset >= shown_text.size())
            return QRect();
        const QRect rect = glyph_rect(offset, shown_text);
        return QRect(edit()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QString shown_text = edit()->displayText();
        const QPoint local = edit()->mapFromGlobal(point);
        for (int i = 0; i < shown_text.size(); ++i) {
            const QRect rect = glyph_rect(i, shown_text);
            // Only the horizontal position counts, since the text has a single line. The first
            // character that covers it wins, and a point beside the text gives -1.
            if (local.x() >= rect.left() && local.x() <= rect.right())
                return i;
        }
        return -1;
    }
    void scrollToSubstring(int start, int end) override
    {
        // A line edit scrolls to follow its cursor, so the end is brought into view first and the
        // start last. When the passage is wider than the field, it is therefore the start that
        // stays visible. The cursor is left at start.
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                             int *end) const override
    {
        if (!shown())
            return nothing(start, end);
        // Qt's own version is called directly, so -2 has to be resolved here. textAtOffset passes
        // its offset on untouched because MendedText resolves it.
        return QAccessibleTextInterface::textBeforeOffset(at_cursor(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                            int *end) const override
    {
        if (!shown())
            return nothing(start, end);
        return QAccessibleTextInterface::textAfterOffset(at_cursor(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                         int *end) const override
    {
        if (!shown())
            return nothing(start, end);
        return MendedText::textAtOffset(offset, type, start, end);
    }
    // Editable text.
    void deleteText(int start, int end) override
    {
        // The whole text is set anew, which in QLineEdit also drops the selection and the undo
        // history and moves the cursor to the end.
        edit()->setText(edit()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString &text) override
    {
        edit()->setText(edit()->text().insert(offset, text));
        // setText has left the cursor at the end, so it is put back behind the insertion: "bon"
        // inserted at 2 leaves it at 5.
        edit()->setCursorPosition(offset + int(text.size()));
    }
    void replaceText(int start, int end, const QString &text) override
    {
        edit()->setText(edit()->text().replace(start, end - start, text));
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    bool shown() const { return edit()->echoMode() == QLineEdit::Normal; }
    // -2 stands for the text cursor's position.
    int at_cursor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    // The answer to a query about hidden text: no text, and -1 for both bounds rather than offsets
    // that look real.
    static QString nothing(int *start, int *end)
    {
        *start = *end = -1;
        return QString();
    }
    QRect glyph_rect(int offset, const QString &shown_text) const
    {
        // The cursor's rectangle is in the widget's coordinates and serves as the anchor.
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(edit()->font());
        const int at_cursor = metrics.horizontalAdvance(shown_text.left(cursorPosition()));
        // The character is placed by its distance from the cursor. With the cursor drawn at x = 50
        // after 32 pixels of text, a character preceded by 8 pixels starts at 50 + 8 - 32 = 26.
        // Whole prefixes are measured, so the spacing between neighbouring characters counts too.
        const int x = cursor.x() + metrics.horizontalAdvance(shown_text.left(offset)) - at_cursor;
        return QRect(x, cursor.y(), metrics.horizontalAdvance(shown_text.mid(offset, 1)),
                     cursor.height());
    }
};

// A combo box named as the program names it, whose value is its current item.
// The item is its text too: a screen reader without Qt 6.5's selection interface
// reads a combo box's value from its text, else from its name.
class ChoiceAccessible : public QAccessibleWidget, public MendedText
{
public:
    explicit ChoiceAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        // Objects connected to this signal are reported as controlled by the combo box. The
        // signature is looked up as text at run time, so the compiler does not check it.
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // Only the value is answered here. The name must go on to QAccessibleWidget, which takes
        // it from the accessible name or the label.
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    // Text: the current item, read only, without a cursor of its own.
    QString text(int start, int end) const override
    {
        // The range rule is that of FieldAccessible: the end is excluded, and a reversed range
        // gives an empty text instead of a negative length.
        return start > end ? QString() : combo()->currentText().mid(start, end - start);
    }
    int characterCount() const override { return int(combo()->currentText().size()); }
    // As -2 resolves to this, a word asked at the cursor is the first one: "Deux" for "Deux mots".
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }

    // The list it opens, then the line edit of an editable box, as Qt presents them.
    int childCount() const override { return combo()->lineEdit() != nullptr ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        // The order, list at 0 and line edit at 1, must stay the same in childCount, child and
        // indexOfChild.
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit() != nullptr)
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == nullptr)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() != nullptr && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view()->isVisible();
        // Derived from expanded, so the two can never agree.
        state.collapsed = !state.expanded;
        state.hasPopup = true;
        state.editable = combo()->isEditable();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList({showMenuAction(), pressAction()}) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        // Both names do the same: they close an open list and open a closed one. The return keeps
        // them from reaching QAccessibleWidget, which is left with the names it adds itself in
        // actionNames.
        if (name == showMenuAction() || name == pressAction()) {
            if (combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

// The icon of a message box, which Qt leaves without a name.
class MessageIconAccessible : public QAccessibleWidget
{
public:
    explicit MessageIconAccessible(QLabel *icon)
        : QAccessibleWidget(icon, QAccessible::Graphic)
    { }

    QString text(QAccessible::Text t) const override
    {
        const auto *box = qobject_cast<const QMessageBox *>(widget()->parentWidget());
        // A name set on the label takes precedence, and so does Qt's answer for any other kind of
        // text or for a label whose parent is not a message box.
        if (t != QAccessible::Name || box == nullptr || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        // The icon is read at each query, so a later setIcon changes the name too.
        switch (box->icon()) {
        case QMessageBox::Information:
            return QStringLiteral("Information");
        case QMessageBox::Warning:
            return QStringLiteral("Avertissement");
        case QMessageBox::Critical:
            return QStringLiteral("Erreur");
        case QMessageBox::Question:
            return QStringLiteral("Question");
        // A box given a picture through setIconPixmap also reports NoIcon, and gets the general
        // name below.
        case QMessageBox::NoIcon:
            break;
        }
        return QStringLiteral("Icône");
    }
};

// "&Fichier" gives "Fichier", "R&&D" gives "R&D".
QString without_mnemonic(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The index moves past the & and onto the next character, which is then copied whatever it
        // is. The bound keeps a final & as plain text.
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

    // Follows the two QPointers: destroying either the action or its owner makes the interface
    // invalid without any notice to it.
    bool isValid() const override { return entry && owner; }
    QObject *object() const override { return entry; }
    // The handle belongs to the top-level widget and is null until its native window has been
    // created.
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
        // Compares the underlying objects, not the interfaces, so any interface of the submenu is
        // recognised.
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
        // Turns the owner's coordinates into the screen's, which childAt and screen readers work
        // in.
        return rect.translated(owner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override
    {
        return entry->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // An entry counts as invisible while its menu is closed, even if the action itself is
        // visible.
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
        if (t == QAccessible::Name)
            return without_pictographs(without_mnemonic(entry->text()));
        // The set shortcut comes first, else the mnemonic: "&Fichier" gives Alt+F, and a text
        // without a mnemonic gives an empty string.
        if (t == QAccessible::Accelerator) {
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
        // One action only, chosen by the submenu: an entry that has one offers to show it, any
        // other offers to be pressed. doAction tells them apart by these same names.
        return {entry->menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        // A disabled entry ignores both actions, as it would a click.
        if (!entry->isEnabled())
            return;
        if (name == pressAction()) {
            entry->trigger();
        } else if (name == showMenuAction()) {
            // Asking again for a submenu that is open closes it; otherwise the entry becomes the
            // active one of its owner.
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

QString without_pictographs(const QString &text)
{
    constexpr char32_t emoji_presentation = 0xFE0F;
    constexpr char32_t joiner = 0x200D;
    // Pictographs often lie beyond 16 bits and take two units of a QString. As code points, each
    // is one item that can be tested and dropped whole.
    const QList<uint> points = text.toUcs4();
    QList<uint> kept;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t point = points[i];
        // U+FE0F asks for the character before it to be drawn as an emoji, so that character goes
        // with it. This catches "↔", a mathematical symbol by category, which is kept when it
        // stands without the selector.
        const bool drawn_as_emoji = i + 1 < points.size() && points[i + 1] == emoji_presentation;
        // The selector and the joiner are dropped as well, as they would remain as invisible
        // characters in the name. Symbol_Other is wider than emoji: signs such as © and ° belong
        // to it and go too.
        if (point == emoji_presentation || point == joiner || drawn_as_emoji
            || QChar::category(point) == QChar::Symbol_Other)
            continue;
        kept << point;
    }
    // simplified removes the spaces that the dropped characters leave at the ends and merges those
    // inside: "A 🚪 B" becomes "A B". The cast only renames the type, both being 32-bit code
    // points.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size())
        .simplified();
}

// Qt asks with the object's own class name first, then with those of its base classes, so a
// subclass of QLineEdit gets here as "QLineEdit" unless it was answered earlier. The returned
// interface passes to Qt, which caches and deletes it.
QAccessibleInterface *make_accessible_interface(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String("QLineEdit")) {
        auto *edit = qobject_cast<QLineEdit *>(object);
        // A spin box presents its own line edit's text; Qt gives that one none.
        if (edit != nullptr && edit->objectName() != QLatin1String("qt_spinbox_lineedit"))
            return new FieldAccessible(edit);
    } else if (class_name == QLatin1String("QComboBox")) {
        if (auto *combo = qobject_cast<QComboBox *>(object))
            return new ChoiceAccessible(combo);
    } else if (class_name == QLatin1String("QLabel")) {
        auto *label = qobject_cast<QLabel *>(object);
        // The icon is known only by the object name Qt gives it inside a message box. Every other
        // label gets nullptr and keeps Qt's own interface.
        if (label != nullptr && label->objectName() == QLatin1String("qt_msgboxex_icon_label"))
            return new MessageIconAccessible(label);
    } else if (class_name == QLatin1String("QAction")) {
        // The menu or menu bar that shows the entry.
        auto *action = qobject_cast<QAction *>(object);
        // An object that is not an action gives an empty list, so the loop does not run and the
        // result is nullptr.
        const QObjectList owners = action != nullptr ? action->associatedObjects() : QObjectList();
        for (QObject *owner : owners) {
            if (qobject_cast<QMenu *>(owner) != nullptr
                || qobject_cast<QMenuBar *>(owner) != nullptr)
                return new MenuEntryAccessible(static_cast<QWidget *>(owner), action);
        }
    } else if (class_name == QLatin1String("Announcer")) {
        // Only the role differs from a plain widget's: Notification.
        if (auto *announcer = qobject_cast<Announcer *>(object))
            return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    return nullptr;
}

// To be called before the first accessibility query, since an interface that Qt has already made
// for an object stays in its cache and is not asked for again.
void install_accessible_widgets()
{
    // Qt asks the factory installed last first, and keeps one copy of each.
    QAccessible::installFactory(&make_accessible_interface);
}
