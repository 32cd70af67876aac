// The application style sheet of the main window, built once from COLORS.
#pragma once

#include <QString>

extern const QString STYLESHEET;
