// The result list as the window system's list box: the messages it answers, the stored lines,
// and the hand-over of new rows to the widget, which is coalesced so that the walk never waits
// for the list.
//
// Lines are stored at once (and counted), but shown at most every kHandOverInterval: the
// scroll bar and the rows in view need not change more often than a person can follow. With
// repainting off nothing is handed over; turning it on again hands over when due.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdint>

#include "results/line_store.h"
#include "platform/qt/result_actions.h"
#include "platform/qt/result_list_widget.h"
#include "platform/window_toolkit.h"

class QWidget;

namespace halvory::qt {

class ListBox {
public:
    static constexpr std::chrono::milliseconds kHandOverInterval{100};

    explicit ListBox(QWidget* parent);
    ListBox(const ListBox&) = delete;
    ListBox& operator=(const ListBox&) = delete;
    ~ListBox();

    ResultListWidget* Widget() { return widget_; }
    ResultActions& Actions() { return actions_; }

    LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Clear();
    std::int64_t Count() const { return lines_.Count(); }

private:
    bool HandOverDue() const;
    // Hands over now when due, or arms the timer for when it is.
    void HandOverSoon();
    void HandOver();

    results::LineStore lines_;
    ResultActions actions_;
    ResultListWidget* widget_;  // a child of the parent, deleted with the lines it paints
    QTimer handOverTimer_;
    QElapsedTimer sinceHandOver_;
    bool redraw_ = true;
    bool scrollToEnd_ = false;
};

}  // namespace halvory::qt
