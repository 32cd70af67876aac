// Return and Enter on a tab's page, as in a dialog: the key that no field of the
// page has used runs the page's calculation.
#pragma once

class QPushButton;
class QWidget;

// Return or Enter pressed in a field of page (a line edit, the slider, the combo
// box) clicks calculate, whose handler then runs exactly as for a click by mouse. A
// focused button keeps its own answer to these keys, so the calculate button
// runs once and a link button opens its link. The filter belongs to page. The
// first call also lets Return and Enter through every group box without a check
// box and every closed combo box of the application, on their way from a field to
// its page, whatever the platform theme (the application must exist).
void click_on_return(QWidget *page, QPushButton *calculate);
