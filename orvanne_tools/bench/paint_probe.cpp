// Preloaded by startup_bench into the program it times. When the first widget
// paint event arrives it waits for that paint pass to finish (the flush to the
// window included), writes the time to the file descriptor named by
// PAINT_PROBE_FD, and closes every window, so that the event loop ends the way it
// does when the user closes the window. Without PAINT_PROBE_FD it does nothing.
//
// Links QtCore only: the Widgets calls go through the meta-object system.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int probe_fd = -1;

void report_and_close()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t stamp[2] = {now.tv_sec, now.tv_nsec};
    // 16 bytes, less than PIPE_BUF: written in one piece.
    [[maybe_unused]] const ssize_t written = write(probe_fd, stamp, sizeof stamp);
    close(probe_fd);

    QObject *app = QCoreApplication::instance();
    if (!QMetaObject::invokeMethod(app, "closeAllWindows"))
        QCoreApplication::quit();
}

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            seen = true;
            // Runs once the paint pass that delivers this event has returned to
            // the event loop.
            QTimer::singleShot(0, report_and_close);
        }
        return false;
    }

private:
    bool seen = false;
};

// Called while the application object is being constructed, before the
// platform plugin is loaded and before any window exists.
void install_filter()
{
    QObject *app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaint(app));
}

int read_fd(const char *text)
{
    int fd = -1;
    const char *end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, fd);
    return ec == std::errc() && ptr == end && fd >= 0 ? fd : -1;
}

[[gnu::constructor]] void register_probe()
{
    const char *text = std::getenv("PAINT_PROBE_FD");
    if (text == nullptr)
        return;
    probe_fd = read_fd(text);
    if (probe_fd >= 0)
        qAddPreRoutine(install_filter);
}

}  // namespace
