#include "return_key.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool is_return(const QKeyEvent *key)
{
    // The modifiers QDialog accepts for its default button.
    return (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_Enter
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
}

// Qt takes the platform theme's "button keys" as a press on a group box's check
// box and on a closed combo box, which opens its list; GNOME's theme (the gtk3
// platform theme) counts Return and Enter among those keys, with Space and
// Select. Under it a Return left by a field stopped at the field's group box,
// even without a check box, and Return on the duration list opened the list: the
// page's calculation never ran. Without a check box a group box has no use for
// Return or Enter, and on a closed list they are the page's, as under every other
// theme: this passes them on to the parent, for every group box and combo box of
// the application. Space still opens a list and ticks a check box.
class ReturnToThePage : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        if (!is_return(static_cast<QKeyEvent *>(event)))
            return false;
        const auto *box = qobject_cast<QGroupBox *>(watched);
        const auto *list = qobject_cast<QComboBox *>(watched);
        const bool theirs = (box != nullptr && !box->isCheckable())
            || (list != nullptr && !list->isEditable() && !list->view()->isVisible());
        if (!theirs)
            return false;
        // Handled here and left unaccepted: Qt offers the key to the parent next.
        event->ignore();
        return true;
    }
};

// Sees the key events that the page's widgets have left to their parents: a line
// edit leaves Return and Enter once it has emitted returnPressed, a slider and a
// closed combo box ignore them.
class ReturnClicks : public QObject
{
public:
    ReturnClicks(QWidget *page, QPushButton *calculate)
        : QObject(page)
        , calculate(calculate)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        if (!is_return(static_cast<QKeyEvent *>(event)))
            return false;
        calculate->click();
        return true;
    }

private:
    QPushButton *calculate;
};

}  // namespace

void click_on_return(QWidget *page, QPushButton *calculate)
{
    new ReturnClicks(page, calculate);
    static const QString group_boxes = QStringLiteral("orvanne-return-to-the-page");
    if (qApp->findChild<QObject *>(group_boxes, Qt::FindDirectChildrenOnly) == nullptr) {
        auto *filter = new ReturnToThePage(qApp);
        filter->setObjectName(group_boxes);
        qApp->installEventFilter(filter);
    }
}
