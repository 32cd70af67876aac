// A page that scrolls only when its room is smaller than the page.
#pragma once

#include <QAbstractScrollArea>

// Holds page (and owns it) at the full room it is given, never below the page's
// own minimum size, its height for the width included: while the room holds that
// minimum, it draws and tabs through the page exactly as the page alone (no frame,
// background, scroll bar or focus of its own); below it, the page keeps its
// minimum and scroll bars appear as needed, for the bars and the wheel. Unlike
// QScrollArea, it neither measures nor polishes the page before it is shown, so
// the style sheets that reach the page later apply as they would to the page alone.
class ScrollingPage : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ScrollingPage(QWidget *page, QWidget *parent = nullptr);

    // The page; owned by this.
    [[nodiscard]] QWidget *page() const { return page_; }

    // Scrolls the least that shows child (a widget of the page) whole, with margin
    // pixels around it where there is room.
    void show_whole(const QWidget *child, int margin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void lay_out();

    QWidget *page_ = nullptr;
    bool laying_out_ = false;
};
