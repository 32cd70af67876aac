#include "startup.h"

#include "palette_claire.h"

#include <QApplication>
#include <QByteArray>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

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
// not answer, an unknown platform) with a fatal message, then aborts; in practice
// no other fatal message comes while the application is being created.
void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fputs(NO_DISPLAY_MESSAGE, stderr);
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
