// The tooltip of the result list: over a row cut at the list's right edge, its whole line, laid
// over the row's own text as if the row went on past the edge, in lines and moved where that
// would leave the work area. One tool whose rectangle and text follow the pointer from row to
// row.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_toolkit.h"

namespace halvory::win32 {

class RowTip {
public:
    // Makes the tooltip for the list; without one (it could not be made) the list works as
    // well.
    void Attach(WindowHandle list);

    // Every message of the list goes through here first. True when the tip took it, with the
    // list's reply in result; else the list handles it as it would without a tip.
    bool Filter(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                std::intptr_t& result);

private:
    // The pointer is over a point of the list.
    void PointAt(int clientX, int clientY);
    void RelayToTip(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void Hide();
    bool IsCut(int row) const;
    // The row's line as the tip shows it, inside the work area.
    std::wstring TipText(const std::wstring& line) const;
    bool PlaceOverRow();

    WindowHandle list_ = 0, tip_ = 0;
    int row_ = -1;
};

}  // namespace halvory::win32
