/*
 * Builds a column of labels and keeps the value's text and its spoken name in step. The
 * constructor stores the title as the card's accessible name, and set_value reads it back from
 * there, so renaming the card also changes how later values are announced. The value's colour goes
 * through set_value_color from the start.
 */
#include "result_card.h"

#include "colors.h"
#include "qt_string.h"

#include <QLabel>
#include <QVBoxLayout>

ResultCard::ResultCard(const QString &title, const QString &value, const QString &subtitle,
                       const QString &color, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("resultCard"));
    const QString accent = color.isEmpty() ? to_qstring(COLORS["primary"]) : color;

    // The selector names the card alone: its labels are frames too.
    setStyleSheet(QStringLiteral("QFrame#resultCard { background-color: %1; "
                                 "border: 1px solid %2; border-radius: 12px; "
                                 "border-left: 4px solid %3; }")
                      .arg(to_qstring(COLORS["surface"]), to_qstring(COLORS["border"]), accent));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);

    const QString secondaire = to_qstring(COLORS["text_secondary"]);
    auto *titre = new QLabel(title);
    titre->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(secondaire));
    layout->addWidget(titre);

    // A screen reader announces the value with its title: "Mensualité : 1 450 €".
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    value_label_ = new QLabel(value);
    value_label_->setAccessibleName(QStringLiteral("%1 : %2").arg(title, value));
    value_label_->setAccessibleDescription(subtitle);
    // Needs value_label_ to exist already, since the method dereferences it.
    set_value_color(accent);
    layout->addWidget(value_label_);

    if (!subtitle.isEmpty()) {
        auto *sous_titre = new QLabel(subtitle);
        sous_titre->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(secondaire));
        layout->addWidget(sous_titre);
    }
}

void ResultCard::set_value(const QString &text)
{
    value_label_->setText(text);
    // Both arguments go in at one pass, so a "%2" inside the title stays as written.
    value_label_->setAccessibleName(QStringLiteral("%1 : %2").arg(accessibleName(), text));
}

void ResultCard::set_value_color(const QString &color)
{
    // setStyleSheet replaces the label's whole sheet, so size and weight are repeated here or they
    // would be lost.
    value_label_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 28px; font-weight: bold;").arg(color));
}
