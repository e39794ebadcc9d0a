#include "platform/qt/list_box.h"

#include <algorithm>
#include <string_view>

namespace halvory::qt {

ListBox::ListBox(QWidget* parent)
    : view_(new ResultListView(parent)), model_(new ResultListModel(view_)) {
    view_->setModel(model_);
    handOverTimer_.setSingleShot(true);
    handOverTimer_.callOnTimeout([this] {
        if (redraw_) HandOver();
    });
    sinceHandOver_.start();
}

LRESULT ListBox::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case LB_ADDSTRING: {
        model_->Append(std::string_view(reinterpret_cast<const char*>(lParam)));
        // With repainting off, turning it on again hands the new rows over.
        if (redraw_ && !handOverTimer_.isActive()) HandOverSoon();
        return static_cast<LRESULT>(model_->LineCount() - 1);
    }
    case LB_INITSTORAGE:
        model_->Reserve(wParam, static_cast<std::size_t>(lParam));
        return static_cast<LRESULT>(wParam);
    case WM_SETREDRAW:
        // Repainting off means nothing new reaches the view, so it has nothing to repaint.
        // The widget's own update switch is left alone: turning it back on repaints the whole
        // list, and this message comes twice a folder.
        redraw_ = wParam != 0;
        if (redraw_ && (model_->HasNewLines() || scrollToEnd_)) HandOverSoon();
        return 0;
    case WM_VSCROLL:
        if (wParam == SB_BOTTOM) {
            scrollToEnd_ = true;
            if (redraw_) HandOverSoon();
        }
        return 0;
    default:
        return 0;
    }
}

void ListBox::Clear() {
    handOverTimer_.stop();
    scrollToEnd_ = false;
    model_->Clear();
    // An empty list lays out at once: the next run starts with the shortest wait again.
    view_->TakeLayoutTime();
    interval_ = kHandOverInterval;
}

bool ListBox::HandOverDue() const {
    return std::chrono::milliseconds(sinceHandOver_.elapsed()) >= interval_;
}

void ListBox::HandOverSoon() {
    if (redraw_ && HandOverDue()) {
        HandOver();
        return;
    }
    if (handOverTimer_.isActive()) return;
    const std::chrono::milliseconds waited(sinceHandOver_.elapsed());
    handOverTimer_.start(std::max(interval_ - waited, std::chrono::milliseconds{0}));
}

void ListBox::HandOver() {
    handOverTimer_.stop();
    const auto layout = view_->TakeLayoutTime();
    interval_ = std::max(kHandOverInterval,
                         std::chrono::ceil<std::chrono::milliseconds>(layout * kLayoutShare));
    model_->HandOverNewLines();
    if (scrollToEnd_) view_->ScrollToEnd();
    scrollToEnd_ = false;
    sinceHandOver_.restart();
}

}  // namespace halvory::qt
