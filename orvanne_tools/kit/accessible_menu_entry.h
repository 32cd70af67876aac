// The accessible interface of a menu entry, named without the pictographs of its
// text ("🚪 &Quitter" is read "Quitter"). Nothing visible changes.
#pragma once

class QAccessibleInterface;
class QAction;

// An entry of the menu or menu bar that shows action, as Qt presents it but for
// its name; nullptr when no menu or menu bar shows it.
QAccessibleInterface *make_menu_entry_accessible(QAction *action);
