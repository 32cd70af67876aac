// What a screen reader announces for a widget, in French and without the
// pictographs of the visible text. Nothing visible changes.
#pragma once

#include <QPushButton>
#include <QWidget>

inline void make_accessible(QWidget *widget, const QString &name, const QString &description = {})
{
    widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
    // A focused button answers Enter and Return as well as Space, as in a dialog.
    if (auto *button = qobject_cast<QPushButton *>(widget))
        button->setAutoDefault(true);
}
