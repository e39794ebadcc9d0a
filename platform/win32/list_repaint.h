// The result list painted on a screen's rhythm. A walk turns the list's repainting off and on
// around every folder's matches and scrolls it to its end each time; a list box that took each
// of those messages would repaint its rows and its scroll bar after every folder (under Wine a
// few milliseconds each, most of a run with many matches). This keeps the list box's own
// repainting off from the first change of a run to its end: the walk's WM_SETREDRAW, WM_VSCROLL
// and added rows only note what is owed, and the list is scrolled and painted at most every
// kListRepaintInterval, while the walk has repainting on, and at once when the run ends.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/window_toolkit.h"

namespace halvory::win32 {

class ListRepaint {
public:
    using Clock = std::chrono::steady_clock;

    void Attach(WindowHandle list) { list_ = list; }

    // A message for the list from the walk. True when it was taken here (its reply in
    // result); LB_ADDSTRING and the rest still go to the list box, after Before.
    bool Take(UINT msg, WPARAM wParam, std::intptr_t& result);
    // Before a row is added, or the list is emptied: the list box is to paint nothing yet.
    void Before();
    // The run is over: what is owed is painted now, and the list box paints itself again.
    void Flush();
    // The timer's tick: the list is painted if the walk has repainting on.
    void OnTimer();

    bool Held() const { return held_; }

private:
    void Hold();
    void Show();
    void ShowSoon();

    WindowHandle list_ = 0;
    // The list box's own repainting is off, and rows or a scroll are owed.
    bool held_ = false;
    // What the walk asked for last.
    bool walkRedraw_ = true;
    bool scrollOwed_ = false;
    bool timerSet_ = false;
    Clock::time_point shown_{};
};

}  // namespace halvory::win32
