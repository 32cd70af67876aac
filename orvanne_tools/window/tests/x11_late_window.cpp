// Test tool: a top-level X11 window named long before it is mapped, as a program
// sets its title first and shows its window later; the map waits for a word.
// Usage: x11_late_window <title>
// Prints the window's id once it is named, maps it when a line comes on standard
// input, prints "mapped" once the server has mapped it, and ends when standard
// input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: x11_late_window <title>\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("x11_late_window: no X display\n", stderr);
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window window
        = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 200, 0,
                              BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, StructureNotifyMask);
    const char *title = argv[1];
    XStoreName(display, window, title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title),
                    static_cast<int>(std::strlen(title)));
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);

    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        XCloseDisplay(display);
        return 0;
    }
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    std::puts("mapped");
    std::fflush(stdout);

    while (std::fgets(line, sizeof line, stdin) != nullptr) {
    }
    XCloseDisplay(display);
    return 0;
}
