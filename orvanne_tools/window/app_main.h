// The Qt side of the program's entry, in the window module. The launcher loads
// the module at run time and calls this with the process's command line.
#pragma once

#include <QtGlobal>

// Creates the application with the command line unchanged, selects the Fusion
// style, shows the main window and runs the event loop; returns its result.
// argc must outlive the call (QApplication keeps a reference to it).
extern "C" Q_DECL_EXPORT int orvanne_window_main(int *argc, char **argv);
