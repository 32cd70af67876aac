#include "return_key.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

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
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers QDialog accepts for its default button.
        const bool is_return = (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier)
            || (key->key() == Qt::Key_Enter
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
        if (!is_return)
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
}
