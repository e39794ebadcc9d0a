// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/row_tip.h"

#include "platform/win32/list_box_rows.h"
#include "platform/win32/text_fit.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

namespace halvory::win32 {

namespace {

// The tip control finds a tool by its window and this number together, so each message that moves
// the tool or changes its text must carry the same pair; Tool() fills in both.
constexpr UINT_PTR kTipTool = 1;

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

// The tooltip control gives back, and may show, at most this many units of its text.
constexpr size_t kMostTipUnits = 1023;

// The work area of the screen the window is on.
RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return monitor.rcWork;
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

TTTOOLINFOW Tool(WindowHandle list) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Hwnd(list);
    tool.uId = kTipTool;
    return tool;
}

}  // namespace

// tip_ is set only once the window exists, so after a failed creation Filter returns false at once
// and the list goes on without a tip. The tool starts with an empty rectangle; PointAt gives it
// that of a row.
void RowTip::Attach(WindowHandle list) {
    list_ = list;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(list_),
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tip == nullptr) return;
    tip_ = reinterpret_cast<WindowHandle>(tip);
    // The list's mouse messages are relayed to the tip from the list's own procedure rather
    // than by a subclass of the tip's, which would stand between the lister's LB_ADDSTRING and
    // the list box.
    TTTOOLINFOW tool = Tool(list_);
    // The tip lies over the row it describes, so it would take the mouse there; this flag makes it
    // forward mouse messages to the list.
    tool.uFlags = TTF_TRANSPARENT;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // With the list's own font, the tip's text has the size of the row's text beneath it.
    SendMessageW(tip, WM_SETFONT, SendMessageW(Hwnd(list_), WM_GETFONT, 0, 0), FALSE);
}

bool RowTip::Filter(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                    std::intptr_t& result) {
    if (tip_ == 0) return false;
    // Relayed before PointAt runs, so the tip judges a move by the rectangle of the row the
    // pointer was on, and only then is the rectangle changed.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) RelayToTip(message, wParam, lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            // The halves are signed: with the mouse captured, a point left of or above the list is
            // negative, and -1 read unsigned would be 65535.
            PointAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return false;
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
        case LB_RESETCONTENT:
            Hide();  // the row under the pointer changes under it
            return false;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom != Hwnd(tip_) || header->code != TTN_SHOW) return false;
            // The notification comes to the list because the tool names it as its window. TRUE
            // tells the tip that it has been placed already; FALSE leaves the place to the
            // control.
            result = PlaceOverRow() ? TRUE : FALSE;
            return true;
        }
        case WM_NCDESTROY:
            tip_ = 0;  // destroyed with the list, its owner
            return false;
    }
    return false;
}

void RowTip::RelayToTip(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    MSG relayed{};
    relayed.hwnd = Hwnd(list_);
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(GetMessageTime());
    SendMessageW(Hwnd(tip_), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void RowTip::PointAt(int clientX, int clientY) {
    const int row = RowAt(list_, clientX, clientY);
    if (row == row_) return;
    row_ = row;
    TTTOOLINFOW tool = Tool(list_);
    if (row >= 0) {
        SendMessageW(Hwnd(list_), LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&tool.rect));
    }
    SendMessageW(Hwnd(tip_), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    // Only a row cut at the list's right edge has a tip: its line in lines that fit the
    // screen, its start and its end (the file name) kept where even that is too much.
    const std::wstring text = row >= 0 && IsCut(row) ? TipText(RowText(list_, row)) : std::wstring();
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Hwnd(tip_), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void RowTip::Hide() {
    if (row_ < 0) return;
    SendMessageW(Hwnd(tip_), TTM_POP, 0, 0);
    // Forgetting the row makes the next move look again even at the same index: if row 7 is under
    // the pointer, the list is refilled and row 7 is there again, PointAt would otherwise return
    // early and keep the old text.
    row_ = -1;
    TTTOOLINFOW tool = Tool(list_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(Hwnd(tip_), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring RowTip::TipText(const std::wstring& line) const {
    const HWND list = Hwnd(list_);
    const RECT work = WorkAreaOf(list);
    RECT margins{0, 0, 0, 0};
    SendMessageW(Hwnd(tip_), TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&margins));
    const int width = (work.right - work.left) - (margins.right - margins.left) - 8;
    const int height = (work.bottom - work.top) - (margins.bottom - margins.top) - 8;
    // Lines broken here are shown as lines.
    SendMessageW(Hwnd(tip_), TTM_SETMAXTIPWIDTH, 0, work.right - work.left);
    const HDC dc = GetDC(list);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    std::wstring fitted = FittedText(dc, line, width, height, kMostTipUnits);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return fitted;
}

bool RowTip::IsCut(int row) const {
    const HWND list = Hwnd(list_);
    const std::wstring text = RowText(list_, row);
    RECT rowRect{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect));
    const HDC dc = GetDC(list);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
    // A DC from GetDC starts with the system font, so the list's font must be selected before
    // measuring; the old one goes back before the release.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    // Exactly the rows drawn shortened (ResultList::DrawRow).
    return extent.cx > rowRect.right - rowRect.left - 2 * kRowTextMargin;
}

bool RowTip::PlaceOverRow() {
    if (row_ < 0) return false;
    RECT place{};
    SendMessageW(Hwnd(list_), LB_GETITEMRECT, row_, reinterpret_cast<LPARAM>(&place));
    MapWindowPoints(Hwnd(list_), nullptr, reinterpret_cast<POINT*>(&place), 2);
    SendMessageW(Hwnd(tip_), TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&place));
    // Over the row where it fits, else moved left and up into the work area.
    RECT size{};
    GetWindowRect(Hwnd(tip_), &size);
    const RECT work = WorkAreaOf(Hwnd(list_));
    const int width = size.right - size.left, height = size.bottom - size.top;
    const int left = std::max<int>(work.left, std::min<int>(place.left, work.right - width));
    const int top = std::max<int>(work.top, std::min<int>(place.top, work.bottom - height));
    SetWindowPos(Hwnd(tip_), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

}  // namespace halvory::win32
