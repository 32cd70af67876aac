// The program's executable on Windows. Qt's libraries ship in the program's own
// folder, so there is no toolkit to look for first (the Linux launcher's task)
// and no module to load: main starts the window at once.
#include "app_main.h"

int main(int argc, char **argv)
{
    return orvanne_window_main(&argc, argv);
}
