#include "platform/qt/list_box.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace halvory::qt {

ListBox::ListBox(QWidget* parent) : widget_(new ResultListWidget(lines_, actions_, parent)) {
    actions_.SetOwner(widget_);
    handOverTimer_.setSingleShot(true);
    handOverTimer_.callOnTimeout([this] {
        if (redraw_) HandOver();
    });
    sinceHandOver_.start();
}

ListBox::~ListBox() { delete widget_; }

LRESULT ListBox::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case LB_ADDSTRING:
        try {
            lines_.Append(std::string_view(reinterpret_cast<const char*>(lParam)));
        } catch (const std::bad_alloc&) {
            // The line is lost, as when the window system's list has no room: LB_ERRSPACE.
            return -2;
        }
        // With repainting off, turning it on again hands the new rows over.
        if (redraw_ && !handOverTimer_.isActive()) HandOverSoon();
        return static_cast<LRESULT>(lines_.Count() - 1);
    case LB_INITSTORAGE:
        lines_.Reserve(wParam, static_cast<std::size_t>(lParam));
        return static_cast<LRESULT>(wParam);
    case WM_SETREDRAW:
        // The widget's own update switch is left alone: turning it back on repaints the whole
        // list, and this message comes twice a folder. Holding back the hand-over is enough.
        redraw_ = wParam != 0;
        if (redraw_ && (lines_.Count() > widget_->RowCount() || scrollToEnd_)) HandOverSoon();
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
    // The widget lets go of the rows before the lines go.
    widget_->ShowRows(0);
    lines_.Clear();
}

bool ListBox::HandOverDue() const {
    return std::chrono::milliseconds(sinceHandOver_.elapsed()) >= kHandOverInterval;
}

void ListBox::HandOverSoon() {
    if (redraw_ && HandOverDue()) {
        HandOver();
        return;
    }
    if (handOverTimer_.isActive()) return;
    const std::chrono::milliseconds waited(sinceHandOver_.elapsed());
    handOverTimer_.start(std::max(kHandOverInterval - waited, std::chrono::milliseconds{0}));
}

void ListBox::HandOver() {
    handOverTimer_.stop();
    widget_->ShowRows(lines_.Count());
    if (scrollToEnd_) widget_->ScrollToEnd();
    scrollToEnd_ = false;
    sinceHandOver_.restart();
}

}  // namespace halvory::qt
