// A framed card showing one result in large bold text under a small title, with an
// optional subtitle, accented by one colour on its left border and its value.
#pragma once

#include <QFrame>

class QLabel;

class ResultCard : public QFrame
{
    Q_OBJECT

public:
    // An empty color means COLORS["primary"]; an empty subtitle means no subtitle line.
    explicit ResultCard(const QString &title, const QString &value, const QString &subtitle = {},
                        const QString &color = {});

    // Replaces the value text; its style is left as it is.
    void set_value(const QString &text);

    QLabel *value_label = nullptr;  // owned by the card; its owner may restyle it
};
