// The application style sheet of the main window, built once from COLORS.
#pragma once

#include <QString>

// Qt style-sheet text of 32 rules: light backgrounds, white rounded panels,
// primary-coloured buttons, group titles, table headers and menu highlights, slim
// vertical scroll bar and slider. Set on the main window, it reaches every widget
// and dialog parented to it. Made when the program starts and never changed.
extern const QString STYLESHEET;

// The style of the caption above an input: bold 12-pixel text in the secondary
// text colour. Number fields and the simulation tab's duration slider share it.
QString style_legende_champ();

// The sheet's fonts are 'Segoe UI', Arial, sans-serif. Where Segoe UI is missing,
// Qt does not go on to Arial: it takes the font the system finds nearest to Segoe
// UI (DejaVu Sans on Debian), whose taller lines make the pages need more height.
// This lets Segoe UI stand for the font the system gives for Arial (Liberation
// Sans, which has Arial's metrics, where it is installed), as the sheet's list
// means; where Segoe UI is installed, nothing changes. Call once the application
// exists and before any widget is styled: fonts already resolved keep their family.
void substitute_missing_fonts();
