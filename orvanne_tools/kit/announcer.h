// What a screen reader says of its own accord: a sentence after a calculation, the
// new item of a combo box. Nothing visible changes and the focus stays where it is.
#pragma once

#include <QWidget>

class QComboBox;

// A widget that is never shown: the screen reader's notification of the window
// it belongs to. On Linux, Qt 6.8 and later send its sentence as an
// announcement; earlier versions, which have none, as a notification that
// appears, named by the sentence (Orca speaks both). On Windows it is UI
// Automation's notification of the window (uia_notification.h).
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    // The announcer of widget's window, made at the first call.
    static Announcer *of(QWidget *widget);

    // Has the sentence spoken now; it stays the announcer's accessible name.
    void announce(const QString &sentence);

signals:
    // Emitted once the sentence has gone to the screen reader.
    void announced(const QString &sentence);
};

// Announcer::of(widget)->announce(sentence).
void announce(QWidget *widget, const QString &sentence);

// Keeps the current item of the combo box marked selected in its list, and
// announces the new item when the user changes it while the list is closed
// (Up, Down); an open list is read by the screen reader itself.
void announce_choices(QComboBox *combo);
