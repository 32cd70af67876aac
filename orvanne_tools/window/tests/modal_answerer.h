// Answers the modal dialogs that a handler opens while the test waits for it:
// the save dialog gets the path it was given (an empty path cancels it), a box
// with a Yes button (the dialog's own question before replacing a file) is
// answered Yes, every other message box is closed with OK, and any other modal
// widget is closed. The message boxes are recorded in the order they came.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

struct BoiteVue
{
    QMessageBox::Icon icone;
    QString titre;
    QString texte;
    bool question;  // answered Yes: the save dialog's own question before replacing
    QMessageBox::StandardButtons boutons;
    QWidget *parent;  // the box's parent when it opened
};

struct DialogueVu
{
    QString titre;
    QStringList filtres;
    QStringList propose;  // the selected files when the dialog opened
};

class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(const QString &chemin = {})
        : chemin(chemin)
    {
        connect(&timer, &QTimer::timeout, this, &ModalAnswerer::repondre);
        timer.start(10);
    }

    QList<BoiteVue> boites;
    QList<DialogueVu> dialogues;
    QStringList titres;  // the window title of every modal widget, in the order they came

    // Runs on each message box while it is open, before its answer.
    std::function<void(QMessageBox *)> examiner;

    // The boxes other than the save dialog's question before replacing a file.
    QList<BoiteVue> messages() const
    {
        QList<BoiteVue> vus;
        for (const BoiteVue &boite : boites) {
            if (!boite.question)
                vus.append(boite);
        }
        return vus;
    }

    int questions() const { return static_cast<int>(boites.size() - messages().size()); }

private:
    // Each answer is queued, so that this slot returns before a nested dialog
    // (the question before replacing) opens: a timer never fires inside its own slot.
    void repondre()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // The save dialog becomes the active modal widget again for a moment
        // after its question is answered; it was answered already.
        if (!modal || traites.contains(modal))
            return;
        traites.append(modal);
        titres.append(modal->windowTitle());
        if (auto *dialogue = qobject_cast<QFileDialog *>(modal)) {
            dialogues.append(
                {dialogue->windowTitle(), dialogue->nameFilters(), dialogue->selectedFiles()});
            if (chemin.isEmpty()) {
                QMetaObject::invokeMethod(dialogue, &QDialog::reject, Qt::QueuedConnection);
            } else {
                dialogue->selectFile(chemin);
                QMetaObject::invokeMethod(dialogue, &QDialog::accept, Qt::QueuedConnection);
            }
        } else if (auto *boite = qobject_cast<QMessageBox *>(modal)) {
            QAbstractButton *oui = boite->button(QMessageBox::Yes);
            boites.append({boite->icon(), boite->windowTitle(), boite->text(), oui != nullptr,
                           boite->standardButtons(), boite->parentWidget()});
            if (examiner)
                examiner(boite);
            if (QAbstractButton *bouton = oui ? oui : boite->button(QMessageBox::Ok))
                QMetaObject::invokeMethod(bouton, &QAbstractButton::click, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(boite, &QDialog::reject, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
        }
    }

    QString chemin;
    QTimer timer;
    QList<QPointer<QWidget>> traites;
};
