#include "scrolling_page.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// The step of an arrow click and of a wheel notch, as QScrollArea has it.
constexpr int SCROLL_STEP = 20;

}  // namespace

ScrollingPage::ScrollingPage(QWidget *page, QWidget *parent)
    : QAbstractScrollArea(parent)
    , page_(page)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(SCROLL_STEP);
    verticalScrollBar()->setSingleStep(SCROLL_STEP);
    viewport()->setAutoFillBackground(false);
    page_->setParent(viewport());
    page_->installEventFilter(this);
}

QSize ScrollingPage::sizeHint() const
{
    return page_->sizeHint();
}

QSize ScrollingPage::minimumSizeHint() const
{
    // The window decides how small a page may get; the scroll bars do the rest.
    return {0, 0};
}

bool ScrollingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The page's content changed its needs (a longer text, a shown widget).
    if (watched == page_ && event->type() == QEvent::LayoutRequest && isVisible())
        lay_out();
    return false;
}

void ScrollingPage::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    lay_out();
}

void ScrollingPage::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    lay_out();
}

void ScrollingPage::scrollContentsBy(int, int)
{
    page_->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void ScrollingPage::lay_out()
{
    // Setting a bar's range shows or hides it, which resizes the viewport and
    // comes back here.
    if (laying_out_)
        return;
    laying_out_ = true;
    const QSize room = maximumViewportSize();  // without scroll bars
    const QSize least = page_->minimumSizeHint().expandedTo(page_->minimumSize());
    const auto height_for = [this, least](int width) {
        return page_->hasHeightForWidth() ? std::max(least.height(), page_->heightForWidth(width))
                                          : least.height();
    };
    const int bar_width = verticalScrollBar()->sizeHint().width();
    const int bar_height = horizontalScrollBar()->sizeHint().height();
    // Each bar takes room from the other direction: settle them in two rounds.
    bool vertical = false;
    bool horizontal = false;
    for (int round = 0; round < 2; ++round) {
        const int width = room.width() - (vertical ? bar_width : 0);
        const int height = room.height() - (horizontal ? bar_height : 0);
        horizontal = least.width() > width;
        vertical = height_for(std::max(width, least.width())) > height;
    }
    const QSize view(room.width() - (vertical ? bar_width : 0),
                     room.height() - (horizontal ? bar_height : 0));
    const int width = std::max(view.width(), least.width());
    const QSize size(width, std::max(view.height(), height_for(width)));
    page_->resize(size);
    horizontalScrollBar()->setRange(0, size.width() - view.width());
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, size.height() - view.height());
    verticalScrollBar()->setPageStep(view.height());
    page_->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    laying_out_ = false;
}

void ScrollingPage::show_whole(const QWidget *child, int margin)
{
    if (!page_->isAncestorOf(child))
        return;
    const QRect wanted = QRect(child->mapTo(page_, QPoint(0, 0)), child->size())
                             .adjusted(-margin, -margin, margin, margin);
    const auto reach = [](QScrollBar *bar, int start, int length, int shown) {
        const int value = bar->value();
        if (length > shown || start < value)
            bar->setValue(start);
        else if (start + length > value + shown)
            bar->setValue(start + length - shown);
    };
    reach(horizontalScrollBar(), wanted.left(), wanted.width(), viewport()->width());
    reach(verticalScrollBar(), wanted.top(), wanted.height(), viewport()->height());
}
