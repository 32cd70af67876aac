// Start-up under the C locale: the application is created by the program's own
// step, and Qt's French catalogue turns the texts that Qt writes itself (the save
// dialog, its question before replacing a file, a field's context menu) into
// French; without a readable catalogue Qt stays in English, silently.
#include "startup.h"

#include "input_field.h"
#include "main_window.h"
#include "main_window_access.h"
#include "modal_answerer.h"
#include "window_test_helpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// Messages that reached the handler installed before the application was created.
QStringList messages_notes;

void noter(QtMsgType, const QMessageLogContext &, const QString &texte)
{
    messages_notes << texte;
}

// A line of Qt's catalogue: where Qt looks the text up, and what it reads in French.
struct Texte
{
    const char *contexte;
    const char *source;
    QString francais;
};

// As Qt's French catalogue words them. Releases differ only in the space before
// a colon or a question mark (ordinary, no-break or narrow no-break), so the
// texts are compared by espaces_ordinaires below.
const Texte DIALOGUE[] = {
    {"QFileDialog", "Look in:", QStringLiteral("Voir dans :")},
    {"QFileDialog", "File &name:", QStringLiteral("&Nom de fichier :")},
    {"QFileDialog", "Files of type:", QStringLiteral("Fichiers de type :")},
    {"QFileDialog", "&Save", QStringLiteral("&Enregistrer")},
    {"QPlatformTheme", "Cancel", QStringLiteral("Annuler")},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     QStringLiteral("Le fichier %1 existe déjà\nVoulez-vous l'écraser ?")},
    {"QPlatformTheme", "&Yes", QStringLiteral("&Oui")},
    {"QPlatformTheme", "&No", QStringLiteral("&Non")},
};
const Texte MENU_CHAMP[] = {
    {"QLineEdit", "&Undo", QStringLiteral("&Annuler")},
    {"QLineEdit", "&Redo", QStringLiteral("&Rétablir")},
    {"QLineEdit", "Cu&t", QStringLiteral("Co&uper")},
    {"QLineEdit", "&Copy", QStringLiteral("Cop&ier")},
    {"QLineEdit", "&Paste", QStringLiteral("Co&ller")},
    {"QLineEdit", "Delete", QStringLiteral("Supprimer")},
    {"QLineEdit", "Select All", QStringLiteral("Tout sélectionner")},
};

// The text with every no-break space (U+00A0) and narrow no-break space (U+202F)
// made an ordinary one: French typography puts either before ':' and '?', and
// which one depends on the catalogue's release.
QString espaces_ordinaires(QString texte)
{
    texte.replace(QChar(0x00A0), QLatin1Char(' '));
    texte.replace(QChar(0x202F), QLatin1Char(' '));
    return texte;
}

QStringList espaces_ordinaires(QStringList textes)
{
    for (QString &texte : textes)
        texte = espaces_ordinaires(texte);
    return textes;
}

// Notes the texts of the save dialog and of its question as each one opens,
// before the answerer closes it.
class TextesDesDialogues : public QObject
{
public:
    TextesDesDialogues() { qApp->installEventFilter(this); }
    ~TextesDesDialogues() override { qApp->removeEventFilter(this); }

    QStringList dialogue;  // labels, then the accepting and the rejecting button
    QStringList question;  // text, then the Yes and the No button

protected:
    bool eventFilter(QObject *objet, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *fichier = qobject_cast<QFileDialog *>(objet)) {
            for (const char *nom : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                auto *label = fichier->findChild<QLabel *>(QLatin1String(nom));
                dialogue << (label ? label->text() : QStringLiteral("<%1 absent>").arg(nom));
            }
            auto *boutons = fichier->findChild<QDialogButtonBox *>();
            for (QDialogButtonBox::ButtonRole role :
                 {QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole}) {
                for (QAbstractButton *b : boutons->buttons()) {
                    if (boutons->buttonRole(b) == role)
                        dialogue << b->text();
                }
            }
        } else if (auto *boite = qobject_cast<QMessageBox *>(objet);
                   boite && boite->button(QMessageBox::Yes)) {
            question << boite->text() << boite->button(QMessageBox::Yes)->text()
                     << boite->button(QMessageBox::No)->text();
        }
        return false;
    }
};

}  // namespace

class DemarrageTest : public QObject
{
    Q_OBJECT

private slots:
    void runs_under_the_c_locale()
    {
        // Otherwise the French texts below could come from the environment.
        QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
        const QStringList langues = QLocale::system().uiLanguages();
#ifdef Q_OS_WIN
        // Windows' display languages (Wine's, from the environment's locale).
        for (const QString &langue : langues)
            QVERIFY2(!langue.startsWith(QStringLiteral("fr")), qPrintable(langues.join(u' ')));
#else
        QVERIFY(langues.startsWith(QStringLiteral("C")) || langues.startsWith(QStringLiteral("en")));
#endif
    }

    // Qt's warning about the unknown -style of the command line came while the
    // application was being created; it reached the handler in place before.
    void messages_of_the_creation_are_passed_on()
    {
        const QStringList style = messages_notes.filter(
            QStringLiteral("QApplication: invalid style override 'style-inconnu'"));
        QCOMPARE(style.size(), 1);
        QCOMPARE(messages_notes.last(), QStringLiteral("après la création"));
    }

    void catalogue_data()
    {
        QTest::addColumn<QString>("contenu");  // of qtbase_fr.qm in the folder; null: no file
        QTest::addColumn<bool>("installe");
        QTest::newRow("installed") << QString() << true;
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("unreadable") << QStringLiteral("pas un catalogue") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
    }

    void catalogue()
    {
        QFETCH(QString, contenu);
        QFETCH(bool, installe);
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        if (!contenu.isNull()) {
            QFile fichier(dossier.filePath(QStringLiteral("qtbase_fr.qm")));
            QVERIFY(fichier.open(QIODevice::WriteOnly));
            fichier.write(contenu.toUtf8());
        }

        QTranslator traducteur;
        const QtMessageHandler precedent = qInstallMessageHandler(noter);
        messages_notes.clear();
        const bool resultat = installe ? install_qt_translations(traducteur)
                                       : install_qt_translations(traducteur, dossier.path());
        qInstallMessageHandler(precedent);

        QCOMPARE(resultat, installe);
        QCOMPARE(messages_notes, QStringList());
        for (const Texte &texte : MENU_CHAMP) {
            QCOMPARE(espaces_ordinaires(QCoreApplication::translate(texte.contexte, texte.source)),
                     installe ? texte.francais : QString::fromUtf8(texte.source));
        }
    }

    void field_context_menu_is_french()
    {
        QTranslator traducteur;
        QVERIFY(install_qt_translations(traducteur));
        MainWindow window;

        const std::unique_ptr<QMenu> menu(
            Acces::montant_input(window)->input()->createStandardContextMenu());
        QStringList entrees;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entrees << espaces_ordinaires(
                    action->text().section(QLatin1Char('\t'), 0, 0));  // less the shortcut
        }
        QStringList attendu;
        for (const Texte &texte : MENU_CHAMP)
            attendu << texte.francais;
        QCOMPARE(entrees, attendu);
    }

    void save_dialog_and_its_question_are_french()
    {
        for (const Texte &texte : DIALOGUE)
            QCOMPARE(QCoreApplication::translate(texte.contexte, texte.source),
                     QString::fromUtf8(texte.source));  // English before the catalogue
        QTranslator traducteur;
        QVERIFY(install_qt_translations(traducteur));
        for (const Texte &texte : DIALOGUE)
            QCOMPARE(espaces_ordinaires(QCoreApplication::translate(texte.contexte, texte.source)),
                     texte.francais);

        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        const QString chemin = dossier.filePath(QStringLiteral("amortissement.csv"));
        QFile existant(chemin);
        QVERIFY(existant.open(QIODevice::WriteOnly));
        existant.close();

        MainWindow window;
        find_button(window, QStringLiteral("🔢 CALCULER"))->click();
        TextesDesDialogues textes;
        ModalAnswerer reponses(chemin);
        find_button(window, QStringLiteral("📊 Exporter en Excel"))->click();

        QCOMPARE(reponses.questions(), 1);
        QCOMPARE(espaces_ordinaires(textes.dialogue),
                 QStringList({DIALOGUE[0].francais, DIALOGUE[1].francais, DIALOGUE[2].francais,
                              DIALOGUE[3].francais, DIALOGUE[4].francais}));
        QCOMPARE(espaces_ordinaires(textes.question),
                 QStringList({DIALOGUE[5].francais.arg(QStringLiteral("amortissement.csv")),
                              DIALOGUE[6].francais, DIALOGUE[7].francais}));
    }
};

int main(int argc, char **argv)
{
    qInstallMessageHandler(noter);
    const std::unique_ptr<QApplication> application = open_application(argc, argv);
    qWarning("après la création");
    qInstallMessageHandler(nullptr);
    DemarrageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
