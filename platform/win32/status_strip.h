// The form's strip (Picture1): a child window that keeps its lines and paints them, each line
// too long for it shortened as window/strip_text.h says. Its text changes every folder of a walk,
// so it is painted on a timer, at most every kStripRepaintInterval; its window text, which
// assistive technology reads, is set with the paint.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_toolkit.h"

namespace halvory::win32 {

class StatusStrip {
public:
    StatusStrip() = default;
    StatusStrip(const StatusStrip&) = delete;
    StatusStrip& operator=(const StatusStrip&) = delete;

    // Makes the strip as a child of parent, painting in the font (which stays the caller's).
    void Create(WindowHandle parent, WindowHandle font);
    WindowHandle Window() const { return window_; }

    void Clear();
    void Print(std::string_view line);
    // What is owed is painted now (a run has ended).
    void Flush();
    // Across the bottom of the parent's client area, this many pixels high.
    void Dock(int height);

private:
    struct Procedure;

    void SchedulePaint();
    // The lines as the window text, and a paint asked for.
    void Publish();
    void Paint();

    WindowHandle window_ = 0, font_ = 0;
    bool paintPending_ = false;
    std::vector<std::string> lines_;
};

}  // namespace halvory::win32
