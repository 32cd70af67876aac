#include "input_field.h"

#include "colors.h"
#include "qt_string.h"
#include "stylesheet.h"
#include "textes.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Tab into a line edit selects its text, and Qt reports that selection before
// the focus: a screen reader then takes the field as already announced. With
// text, it reads the selection; an empty field would stay silent. The empty
// field takes the focus as if given by the program, which selects nothing.
// Seen on Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13); qt_focus_fault_test fails
// once the running Qt reports the focus first.
class SilentEmptySelection : public QObject
{
public:
    explicit SilentEmptySelection(QLineEdit *edit)
        : QObject(edit)
        , edit(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != edit || event->type() != QEvent::FocusIn || !edit->text().isEmpty())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edit, &plain);
        return true;
    }

private:
    QLineEdit *edit;
};

}  // namespace

InputField::InputField(const QString &label, const QString &suffix, double valeur_defaut,
                       QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto *titre = new QLabel(label);
    titre->setStyleSheet(style_legende_champ());
    layout->addWidget(titre);

    auto *ligne = new QHBoxLayout;
    ligne->setSpacing(0);

    input_ = new QLineEdit(valeur_defaut != 0 ? QString::fromStdString(texte_simple(valeur_defaut))
                                              : QString());
    input_->setAlignment(Qt::AlignRight);
    // A screen reader announces the field by its label, and its unit.
    titre->setBuddy(input_);
    input_->setAccessibleName(label);
    // The field as a whole too, which would else take the title of its group box.
    setAccessibleName(label);
    if (!suffix.isEmpty())
        input_->setAccessibleDescription(QStringLiteral("Unité : %1").arg(suffix));
    new SilentEmptySelection(input_);
    ligne->addWidget(input_);

    if (!suffix.isEmpty()) {
        auto *unite = new QLabel(suffix);
        unite->setStyleSheet(QStringLiteral("background-color: %1; padding: 10px 15px; "
                                            "border-top-right-radius: 8px; "
                                            "border-bottom-right-radius: 8px; font-weight: bold;")
                                 .arg(to_qstring(COLORS["border"])));
        // Squares the corners where the line edit meets the unit box.
        input_->setStyleSheet(input_->styleSheet()
                              + QStringLiteral("border-top-right-radius: 0; "
                                               "border-bottom-right-radius: 0;"));
        ligne->addWidget(unite);
    }

    layout->addLayout(ligne);
}

double InputField::value() const
{
    return lire_nombre(input_->text().toStdString());
}

void InputField::set_value(double valeur)
{
    input_->setText(QString::fromStdString(texte_nombre(valeur)));
}
