// The program's own accessible interfaces, where Qt's would freeze the program or
// lose what a screen reader needs. Nothing visible changes. The Qt faults they
// work around were seen on Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13).
#pragma once

#include <QAccessibleInterface>
#include <QString>

class QObject;

// Installs, once for the process, the factory of the interfaces below; later calls
// do nothing. To be called before any screen reader or test has asked for the
// interface of a widget it covers: Qt keeps the first interface it made.
//
// - Every line edit (spin boxes' own excepted), accessible_text.h: Qt's text
//   queries, except that the word or sentence at the end of the text returns the
//   item that ends there (Qt's loops for ever), one attribute run covers the
//   whole text (Qt gives empty runs; a screen reader then drops the last
//   character), and the characters are placed where they are drawn (Qt's as if
//   aligned left).
// - Every combo box, accessible_text.h: its name is the name set on it, or its
//   label's; its value is the current item (Qt's on Linux names the box after
//   its current item).
// - Every menu entry, accessible_menu_entry.h: named without the pictographs of
//   its text.
// - The icon of a message box: named after the kind of message ("Avertissement");
//   Qt leaves it without a name.
// - An Announcer (announcer.h): a notification, named by its sentence.
void install_accessible_widgets();

// The factory itself, for a test that builds an interface without installing it:
// the interface for `object` when `class_name` is one of the classes above, or
// nullptr. What it makes goes to QAccessible::registerAccessibleInterface, which
// then owns it.
QAccessibleInterface *make_accessible_interface(const QString &class_name, QObject *object);
