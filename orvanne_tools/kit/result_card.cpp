#include "result_card.h"

#include "colors.h"
#include "qtexte.h"

#include <QLabel>
#include <QVBoxLayout>

ResultCard::ResultCard(const QString &title, const QString &value, const QString &subtitle,
                       const QString &color)
{
    setObjectName(QStringLiteral("resultCard"));
    const QString accent = color.isEmpty() ? qtexte(COLORS["primary"]) : color;

    // The selector names the card alone: its labels are frames too.
    setStyleSheet(QStringLiteral("QFrame#resultCard { background-color: %1; "
                                 "border: 1px solid %2; border-radius: 12px; "
                                 "border-left: 4px solid %3; }")
                      .arg(qtexte(COLORS["surface"]), qtexte(COLORS["border"]), accent));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);

    const QString secondaire = qtexte(COLORS["text_secondary"]);
    auto *titre = new QLabel(title);
    titre->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(secondaire));
    layout->addWidget(titre);

    // A screen reader announces the value with its title: "Mensualité : 1 450 €".
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    value_label = new QLabel(value);
    value_label->setAccessibleName(QStringLiteral("%1 : %2").arg(title, value));
    value_label->setAccessibleDescription(subtitle);
    value_label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 28px; font-weight: bold;").arg(accent));
    layout->addWidget(value_label);

    if (!subtitle.isEmpty()) {
        auto *sous_titre = new QLabel(subtitle);
        sous_titre->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(secondaire));
        layout->addWidget(sous_titre);
    }
}

void ResultCard::set_value(const QString &text)
{
    value_label->setText(text);
    value_label->setAccessibleName(QStringLiteral("%1 : %2").arg(accessibleName(), text));
}
