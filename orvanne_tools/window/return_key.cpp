#include "return_key.h"

#include <QApplication>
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

// Qt's group box takes the platform theme's button keys as a press on its check
// box, and stops them there even when it has no check box. GNOME's theme (the
// gtk3 platform theme) counts Return and Enter among those keys, with Space and
// Select, so under it a Return left by a field never reached the page beyond the
// field's group box, and the page's calculation did not run. A group box without
// a check box has no use for Return or Enter: this passes them on to its parent,
// as every other container does, for every group box of the application.
class GroupBoxesPassReturn : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *box = qobject_cast<QGroupBox *>(watched);
        if (box == nullptr || box->isCheckable() || !is_return(static_cast<QKeyEvent *>(event)))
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
    static const QString group_boxes = QStringLiteral("orvanne-group-boxes-pass-return");
    if (qApp->findChild<QObject *>(group_boxes, Qt::FindDirectChildrenOnly) == nullptr) {
        auto *filter = new GroupBoxesPassReturn(qApp);
        filter->setObjectName(group_boxes);
        qApp->installEventFilter(filter);
    }
}
