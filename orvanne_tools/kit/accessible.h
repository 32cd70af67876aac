// What a screen reader announces for a widget, in French and without the
// pictographs of the visible text. Nothing visible changes.
#pragma once

#include <QPushButton>
#include <QString>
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

// The text without its pictographs, for a name a screen reader reads: emoji
// (symbols, and characters drawn as emoji by U+FE0F) and the spaces they leave
// go; "✅ Simulation calculée" gives "Simulation calculée".
QString without_pictographs(const QString &text);
