// A labelled one-line number field with an optional unit box ("€", "%") at its
// right end. The text is free; it is read as a number only when value() is called.
#pragma once

#include <QWidget>

class QLineEdit;

class InputField : public QWidget
{
    Q_OBJECT

public:
    // valeur_defaut gives the first text: its plain decimal form ("250000", "3.5"),
    // or an empty field for 0. An empty suffix means no unit box.
    explicit InputField(const QString &label, const QString &suffix = {}, double valeur_defaut = 0,
                        QWidget *parent = nullptr);

    // Lenient reading of the current text; unreadable text gives 0. No side effect.
    [[nodiscard]] double value() const;

    // Replaces the text with the grouped number text of valeur ("1 234" for 1234.5).
    void set_value(double valeur);

    // The line edit the user types in; owned by the field.
    [[nodiscard]] QLineEdit *input() const { return input_; }

private:
    QLineEdit *input_ = nullptr;
};
