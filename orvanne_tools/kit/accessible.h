// What a screen reader announces for a widget, in French and without the
// pictographs of the visible text. Nothing visible changes.
#pragma once

#include <QPushButton>
#include <QWidget>

inline void rendre_accessible(QWidget *widget, const QString &nom, const QString &description = {})
{
    widget->setAccessibleName(nom);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
    // A focused button answers Enter and Return as well as Space, as in a dialog.
    if (auto *bouton = qobject_cast<QPushButton *>(widget))
        bouton->setAutoDefault(true);
}
