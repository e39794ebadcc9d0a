/*
 * Keeps a list view at its last row while Qt lays rows out in batches, until another scroll moves
 * it away. ScrollToEnd turns the following on, updateGeometries jumps to the new maximum whenever
 * the range has grown past the view, and scrollContentsBy decides after other scrolls whether to
 * go on. The time spent in the view's timers is summed until TakeLayoutTime reads and clears it.
 */
#include "platform/qt/result_list_view.h"

#include <QScrollBar>
#include <utility>

namespace halvory::qt {

ResultListView::ResultListView(QWidget* parent) : QListView(parent) {
    setObjectName("List1");
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ResultListView::ScrollToEnd() {
    followEnd_ = true;
    scrollingToEnd_ = true;
    scrollToBottom();
    scrollingToEnd_ = false;
}

std::chrono::nanoseconds ResultListView::TakeLayoutTime() {
    return std::exchange(layoutTime_, std::chrono::nanoseconds{0});
}

void ResultListView::timerEvent(QTimerEvent* event) {
    const auto start = std::chrono::steady_clock::now();
    QListView::timerEvent(event);
    layoutTime_ += std::chrono::steady_clock::now() - start;
}

void ResultListView::updateGeometries() {
    QListView::updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    if (followEnd_ && bar->value() != bar->maximum()) {
        scrollingToEnd_ = true;
        bar->setValue(bar->maximum());
        scrollingToEnd_ = false;
    }
}

void ResultListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // Any scroll that is not ours (the user's wheel, keys or scroll bar) ends the following.
    if (!scrollingToEnd_ && dy != 0) {
        QScrollBar* bar = verticalScrollBar();
        // Returning to the very end takes the following up again: at value 500 of 500 it is on, at
        // 499 off.
        followEnd_ = bar->value() == bar->maximum();
    }
}

}  // namespace halvory::qt
