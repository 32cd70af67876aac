#include "input_field.h"

#include "colors.h"
#include "qtexte.h"
#include "textes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

InputField::InputField(const QString &label, const QString &suffix, double valeur_defaut)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto *titre = new QLabel(label);
    titre->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: bold;")
                             .arg(qtexte(COLORS["text_secondary"])));
    layout->addWidget(titre);

    auto *ligne = new QHBoxLayout;
    ligne->setSpacing(0);

    input = new QLineEdit(valeur_defaut != 0 ? QString::fromStdString(texte_simple(valeur_defaut))
                                             : QString());
    input->setAlignment(Qt::AlignRight);
    // A screen reader announces the field by its label, and its unit.
    titre->setBuddy(input);
    input->setAccessibleName(label);
    if (!suffix.isEmpty())
        input->setAccessibleDescription(QStringLiteral("Unité : %1").arg(suffix));
    ligne->addWidget(input);

    if (!suffix.isEmpty()) {
        auto *unite = new QLabel(suffix);
        unite->setStyleSheet(QStringLiteral("background-color: %1; padding: 10px 15px; "
                                            "border-top-right-radius: 8px; "
                                            "border-bottom-right-radius: 8px; font-weight: bold;")
                                 .arg(qtexte(COLORS["border"])));
        // Squares the corners where the line edit meets the unit box.
        input->setStyleSheet(input->styleSheet()
                             + QStringLiteral("border-top-right-radius: 0; "
                                              "border-bottom-right-radius: 0;"));
        ligne->addWidget(unite);
    }

    layout->addLayout(ligne);
}

double InputField::value() const
{
    return lire_nombre(input->text().toStdString());
}

void InputField::set_value(double valeur)
{
    input->setText(QString::fromStdString(texte_nombre(valeur)));
}
