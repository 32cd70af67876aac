// Test tool: waits for a top-level X11 window with the given title, then asks it
// to close the way a window manager's close button does (WM_DELETE_WINDOW).
// Usage: x11_close_window <title> <timeout in seconds>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Reads only the UTF-8 _NET_WM_NAME property; a window without it yields an empty title.
std::string window_title(Display *display, Window window)
{
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::string title;
    // The length limit is in 32-bit units, so 1024 allows up to 4096 bytes of title.
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &count, &remaining, &data)
            == Success
        && data != nullptr) {
        title.assign(reinterpret_cast<const char *>(data), count);
    }
    // Xlib allocates the buffer, and the caller frees it even when no title was taken from it.
    if (data != nullptr)
        XFree(data);
    return title;
}

// Searches depth first below parent, since a window manager may put a program's window inside a
// frame of its own, away from the root's direct children. A window with the right title that is
// not viewable yet does not end the search: its children are looked at, then its siblings. Returns
// 0 when nothing matches.
Window find_viewable(Display *display, Window parent, const std::string &title)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (window_title(display, children[i]) == title
            && XGetWindowAttributes(display, children[i], &attributes)
            && attributes.map_state == IsViewable) {
            found = children[i];
        } else {
            found = find_viewable(display, children[i], title);
        }
    }
    // Only the list is freed; found is a plain window id and stays usable.
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: x11_close_window <title> <timeout seconds>\n", stderr);
        return 2;
    }
    const std::string title = argv[1];
    // One deadline covers both waits: with a timeout of 10, a display that answers after 4 seconds
    // leaves 6 for the window to appear. The steady clock keeps changes of the system time out of
    // it.
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));

    Display *display = nullptr;
    while (display == nullptr && std::chrono::steady_clock::now() < deadline) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (display == nullptr) {
        std::fputs("x11_close_window: no X display\n", stderr);
        return 2;
    }

    Window window = 0;
    // The search comes before the deadline check, so it runs at least once after the display
    // opens.
    while ((window = find_viewable(display, DefaultRootWindow(display), title)) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "x11_close_window: no window titled \"%s\"\n", title.c_str());
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Give the window its first paint before closing it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, hence data.l below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    // Success means the request was sent; whether the window then closes is not checked here.
    return 0;
}
