#include "platform/qt/result_list_view.h"

#include <QScrollBar>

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
        followEnd_ = bar->value() == bar->maximum();
    }
}

}  // namespace halvory::qt
