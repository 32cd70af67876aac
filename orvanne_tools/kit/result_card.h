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
                        const QString &color = {}, QWidget *parent = nullptr);

    // Replaces the value text; its style is left as it is.
    void set_value(const QString &text);

    // Colours the value text, "#22C55E" or any colour a style sheet reads; its size
    // and weight stay, and the card's border keeps the colour it was made with.
    void set_value_color(const QString &color);

    // The label that shows the value; owned by the card.
    [[nodiscard]] QLabel *value_label() const { return value_label_; }

private:
    QLabel *value_label_ = nullptr;
};
