// Lookups and readings that the window's tests share: widgets found the way a
// user finds them (a button by its text, a tab's page), the texts a window shows,
// and a file's bytes.
#pragma once

#include "main_window.h"
#include "scrolling_page.h"

#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>

// The first push button under root whose text is exactly text; null when none.
inline QPushButton *find_button(const QWidget &root, const QString &text)
{
    for (QPushButton *button : root.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The page of the window's tab at index, inside the scroller that holds it in the
// tab widget; null when the tab holds no scroller.
inline QWidget *page_onglet(MainWindow &window, int index)
{
    const auto *area
        = qobject_cast<ScrollingPage *>(window.findChild<QTabWidget *>()->widget(index));
    return area ? area->page() : nullptr;
}
inline QWidget *page_capacite(MainWindow &window)
{
    return page_onglet(window, 1);
}
inline QWidget *page_comparaison(MainWindow &window)
{
    return page_onglet(window, 2);
}
inline QWidget *page_amortissement(MainWindow &window)
{
    return page_onglet(window, 3);
}

// A cell's text, "<none>" for a cell without an item.
inline QString cell_text(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Every cell's text, row by row.
inline QStringList cell_texts(const QTableWidget *table)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c)
            texts << cell_text(table, r, c);
    }
    return texts;
}

// The texts of the labels under root but those excluded, in the order of the
// widget tree.
inline QStringList label_texts(const QWidget &root, const QList<const QLabel *> &excluded = {})
{
    QStringList texts;
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (!excluded.contains(label))
            texts << label->text();
    }
    return texts;
}

// The texts of the line edits under root, in the order of the widget tree.
inline QStringList line_edit_texts(const QWidget &root)
{
    QStringList texts;
    for (QLineEdit *edit : root.findChildren<QLineEdit *>())
        texts << edit->text();
    return texts;
}

// For each table under root but those excluded, in the order of the widget tree:
// its row count, then its cells' texts.
inline QStringList table_texts(const QWidget &root,
                               const QList<const QTableWidget *> &excluded = {})
{
    QStringList texts;
    for (QTableWidget *table : root.findChildren<QTableWidget *>()) {
        if (!excluded.contains(table))
            texts << QString::number(table->rowCount()) << cell_texts(table);
    }
    return texts;
}

// The file's bytes, or "<unreadable>".
inline QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}
