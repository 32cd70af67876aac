#include "startup.h"

#include "orvanne_config.h"
#include "palette_claire.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QIcon>
#include <QTranslator>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The icon's sizes in the resources, as in the hicolor theme.
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// Whether the compositor that WAYLAND_DISPLAY names (a socket name under
// XDG_RUNTIME_DIR, or an absolute path) accepts a connection. Never on Windows,
// which has no Wayland.
bool wayland_display_answers()
{
#ifdef _WIN32
    return false;
#else
    const char *display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    std::string path = display;
    if (path.front() != '/') {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0')
            return false;
        path = std::string(runtime) + '/' + path;
    }
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0)
        return false;
    const bool answers
        = connect(socket_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(socket_fd);
    return answers;
#endif
}

// The folder -platformpluginpath names on the command line, if any; Qt takes it
// before QT_QPA_PLATFORM_PLUGIN_PATH.
QString platform_plugin_option;

// Whether one of the folders where Qt looks for platform plugins holds a Wayland
// one: the folder named by -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH,
// and platforms/ under each library path (Qt's plugin folder, QT_PLUGIN_PATH).
bool qt_has_wayland_plugin()
{
    QStringList folders;
    folders << (platform_plugin_option.isNull()
                    ? qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                    : platform_plugin_option);
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    for (const QString &folder : folders) {
        if (!folder.isEmpty()
            && !QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

std::mutex held_lock;
std::vector<HeldMessage> *held = nullptr;  // set while the application is created

// Qt reports a window system it cannot reach (no display, a display that does
// not answer, an unknown platform, no plugin for the display there is) with a
// fatal message, then aborts; in practice no other fatal message comes while the
// application is being created.
void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const bool plugin_missing = wayland_display_answers() && !qt_has_wayland_plugin();
        std::fputs(plugin_missing ? NO_WAYLAND_PLUGIN_MESSAGE : NO_DISPLAY_MESSAGE, stderr);
        std::fflush(stderr);
        std::_Exit(1);  // no destructors: Qt is half set up
    }
    const std::lock_guard guard(held_lock);
    if (held != nullptr)
        held->push_back(
            {type, context.file, context.line, context.function, context.category, text});
}

const char *or_null(const QByteArray &bytes)
{
    return bytes.isNull() ? nullptr : bytes.constData();
}

}  // namespace

std::unique_ptr<QApplication> open_application(int &argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "-platformpluginpath" || option == "--platformpluginpath")
            platform_plugin_option = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Held until the application exists: on failure, Qt's English advice
    // (reinstall the application) would only mislead.
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard guard(held_lock);
        held = &messages;
    }
    const QtMessageHandler previous = qInstallMessageHandler(hold);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    {
        const std::lock_guard guard(held_lock);
        held = nullptr;
    }
    for (const HeldMessage &message : messages) {
        const QMessageLogContext context(or_null(message.file), message.line,
                                         or_null(message.function), or_null(message.category));
        qt_message_output(message.type, context, message.text);
    }
    return application;
}

void use_light_palette()
{
    QApplication::setPalette(palette_claire());
}

bool install_qt_translations(QTranslator &translator, const QString &folder)
{
    if (!translator.load(QStringLiteral("qtbase_fr"), folder))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void set_desktop_identity()
{
    QGuiApplication::setDesktopFileName(QString::fromLatin1(APP_ID));
    QIcon icon;
    for (const int size : ICON_SIZES) {
        const QString path = QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(size);
        icon.addFile(path.arg(QLatin1String(APP_ID)), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}
