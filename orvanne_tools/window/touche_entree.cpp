#include "touche_entree.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

// Sees the key events that the page's widgets have left to their parents: a line
// edit leaves Return and Enter once it has emitted returnPressed, a slider and a
// closed combo box ignore them.
class EntreeCalcule : public QObject
{
public:
    EntreeCalcule(QWidget *page, QPushButton *calcul)
        : QObject(page)
        , calcul(calcul)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *touche = static_cast<QKeyEvent *>(event);
        // The modifiers QDialog accepts for its default button.
        const bool entree
            = (touche->key() == Qt::Key_Return && touche->modifiers() == Qt::NoModifier)
            || (touche->key() == Qt::Key_Enter
                && (touche->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
        if (!entree)
            return false;
        calcul->click();
        return true;
    }

private:
    QPushButton *calcul;
};

}  // namespace

void calculer_sur_entree(QWidget *page, QPushButton *calcul)
{
    new EntreeCalcule(page, calcul);
}
