// The light palette the program's style sheet is drawn against.
#pragma once

#include <QPalette>

// Qt's own light palette (the one Fusion has where the desktop sets none), every
// role of every colour group written out, so that a dark desktop theme can leave
// nothing of its own in it; one change: selected text is black, not white, on
// Qt's blue selection, so that it reads at 5.7:1 instead of 3.7:1. Set on the
// application, it gives Qt's own dialogs, popups, menus, tooltips and table
// corners their light background under any desktop theme.
[[nodiscard]] QPalette palette_claire();
