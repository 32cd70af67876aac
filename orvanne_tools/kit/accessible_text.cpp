#include "accessible_text.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Qt's text queries with the two that fail mended. Both faults were seen on
// Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13); qt_faults_test fails, naming the
// one that can go, once the running Qt no longer has one.
class MendedText : public QAccessibleTextInterface
{
public:
    // At the end of the text, Qt seeks the end of the word or sentence that starts
    // there, finds none and loops for ever (6.4.2 and 6.8.2). Asked one character
    // earlier it returns the same item wherever it returns at all, and returns
    // everywhere: the item that ends with the text. -2 stands for the cursor, -1
    // for the end.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                         int *end) const override
    {
        const int length = characterCount();
        if (offset == -2)
            offset = cursorPosition();
        if (offset == -1)
            offset = length;
        if (offset == length && length > 0
            && (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary))
            offset = length - 1;
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }

    // Qt's line edit reads no attributes and reports an empty run at each offset
    // (6.4.2 and 6.8.2), which a screen reader takes as the end of the line; one
    // empty run spans the text.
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
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        QString str;
        if (t == QAccessible::Value)
            str = shown() ? edit()->text() : QString(edit()->text().size(), u'*');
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
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        if (edit()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    // Text.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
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
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        if (start > end || !shown())
            return QString();
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }

    // Where the characters are drawn: measured from the text cursor, which Qt
    // places with the alignment and the scrolling of the text. Qt's own line edit
    // places them as if the text were aligned left (6.4.2 and 6.8.2).
    QRect characterRect(int offset) const override
    {
        const QString shown_text = edit()->displayText();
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
            if (local.x() >= rect.left() && local.x() <= rect.right())
                return i;
        }
        return -1;
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                             int *end) const override
    {
        if (!shown())
            return nothing(start, end);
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
        edit()->setText(edit()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString &text) override
    {
        edit()->setText(edit()->text().insert(offset, text));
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
    static QString nothing(int *start, int *end)
    {
        *start = *end = -1;
        return QString();
    }
    QRect glyph_rect(int offset, const QString &shown_text) const
    {
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(edit()->font());
        const int at_cursor = metrics.horizontalAdvance(shown_text.left(cursorPosition()));
        const int x = cursor.x() + metrics.horizontalAdvance(shown_text.left(offset)) - at_cursor;
        return QRect(x, cursor.y(), metrics.horizontalAdvance(shown_text.mid(offset, 1)),
                     cursor.height());
    }
};

// A combo box named as the program names it, whose value is its current item:
// Qt's own on Linux takes the current item as its name, over the name set on it
// and its label's (6.4.2 and 6.8.2). The item is its text too: a screen reader
// without Qt 6.5's selection interface reads a combo box's value from its text,
// else from its name, and Qt's own has no text (6.4.2 and 6.8.2).
class ChoiceAccessible : public QAccessibleWidget, public MendedText
{
public:
    explicit ChoiceAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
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
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    // Text: the current item, read only, without a cursor of its own.
    QString text(int start, int end) const override
    {
        return start > end ? QString() : combo()->currentText().mid(start, end - start);
    }
    int characterCount() const override { return int(combo()->currentText().size()); }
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

}  // namespace

QAccessibleInterface *make_line_edit_accessible(QLineEdit *edit)
{
    return new FieldAccessible(edit);
}

QAccessibleInterface *make_combo_box_accessible(QComboBox *combo)
{
    return new ChoiceAccessible(combo);
}
