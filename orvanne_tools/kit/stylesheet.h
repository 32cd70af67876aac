// The application style sheet of the main window, built once from COLORS.
#pragma once

#include <QString>

// Qt style-sheet text of 32 rules: light backgrounds, white rounded panels,
// primary-coloured buttons, group titles, table headers and menu highlights, slim
// vertical scroll bar and slider. Set on the main window, it reaches every widget
// and dialog parented to it. Made when the program starts and never changed.
extern const QString STYLESHEET;
