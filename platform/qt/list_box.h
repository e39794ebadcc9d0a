// The result list as the window system's list box: the messages it answers, and the hand-over
// of new rows to the view, which is coalesced so that the walk never waits for the view.
//
// Rows are stored at once (and counted), but handed to the view at most every
// kHandOverInterval: a list view lays out all its rows again after each change it sees, and a
// change per folder or per match would make a long walk wait for the view. With very many
// rows even that is too often, so the wait also grows to kLayoutShare times the time the view
// took to lay out after the last hand-over.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdint>

#include "platform/qt/result_list_model.h"
#include "platform/qt/result_list_view.h"
#include "platform/window_toolkit.h"

class QWidget;

namespace halvory::qt {

class ListBox {
public:
    static constexpr std::chrono::milliseconds kHandOverInterval{100};
    static constexpr int kLayoutShare = 10;

    explicit ListBox(QWidget* parent);
    ListBox(const ListBox&) = delete;
    ListBox& operator=(const ListBox&) = delete;

    ResultListView* View() { return view_; }
    ResultListModel& Model() { return *model_; }

    LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Clear();
    std::int64_t Count() const { return model_->LineCount(); }

private:
    bool HandOverDue() const;
    // Hands over now when due, or arms the timer for when it is.
    void HandOverSoon();
    void HandOver();

    ResultListView* view_;
    ResultListModel* model_;  // owned by the view
    QTimer handOverTimer_;
    QElapsedTimer sinceHandOver_;
    std::chrono::milliseconds interval_ = kHandOverInterval;
    bool redraw_ = true;
    bool scrollToEnd_ = false;
};

}  // namespace halvory::qt
