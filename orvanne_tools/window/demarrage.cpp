#include "demarrage.h"

#include <QApplication>
#include <QByteArray>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct MessageRetenu
{
    QtMsgType type;
    QByteArray fichier;
    int ligne;
    QByteArray fonction;
    QByteArray categorie;
    QString texte;
};

std::mutex verrou;
std::vector<MessageRetenu> *retenus = nullptr;  // set while the application is created

// Qt reports a window system it cannot reach (no display, a display that does
// not answer, an unknown platform) with a fatal message, then aborts; in practice
// no other fatal message comes while the application is being created.
void retenir(QtMsgType type, const QMessageLogContext &contexte, const QString &texte)
{
    if (type == QtFatalMsg) {
        std::fputs(MESSAGE_SANS_AFFICHAGE, stderr);
        std::fflush(stderr);
        std::_Exit(1);  // no destructors: Qt is half set up
    }
    const std::lock_guard garde(verrou);
    if (retenus != nullptr)
        retenus->push_back(
            {type, contexte.file, contexte.line, contexte.function, contexte.category, texte});
}

const char *ou_nul(const QByteArray &texte)
{
    return texte.isNull() ? nullptr : texte.constData();
}

}  // namespace

std::unique_ptr<QApplication> ouvrir_application(int &argc, char **argv)
{
    // Held until the application exists: on failure, Qt's English advice
    // (reinstall the application) would only mislead.
    std::vector<MessageRetenu> messages;
    {
        const std::lock_guard garde(verrou);
        retenus = &messages;
    }
    const QtMessageHandler precedent = qInstallMessageHandler(retenir);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(precedent);
    {
        const std::lock_guard garde(verrou);
        retenus = nullptr;
    }
    for (const MessageRetenu &message : messages) {
        const QMessageLogContext contexte(ou_nul(message.fichier), message.ligne,
                                          ou_nul(message.fonction), ou_nul(message.categorie));
        qt_message_output(message.type, contexte, message.texte);
    }
    return application;
}

bool installer_catalogue_qt(QTranslator &traducteur, const QString &dossier)
{
    if (!traducteur.load(QStringLiteral("qtbase_fr"), dossier))
        return false;
    return QCoreApplication::installTranslator(&traducteur);
}
