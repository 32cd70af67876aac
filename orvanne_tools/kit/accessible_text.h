// The accessible interfaces of the texts a screen reader reads in a field: a line
// edit's text and a combo box's current item. Qt's own for these freeze the
// program or lose what a screen reader needs; the faults named in
// accessible_text.cpp were seen on Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13).
#pragma once

class QAccessibleInterface;
class QComboBox;
class QLineEdit;

// A line edit as Qt presents it, with its text queries mended: the word or
// sentence at the end of the text is the item that ends there, one attribute run
// spans the text, and the characters are placed where they are drawn.
QAccessibleInterface *make_line_edit_accessible(QLineEdit *edit);

// A combo box named by the name set on it, or its label's, whose value and text
// are its current item.
QAccessibleInterface *make_combo_box_accessible(QComboBox *combo);
