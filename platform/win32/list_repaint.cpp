// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/list_repaint.h"

#include "window/form_design.h"

#include <windows.h>

namespace halvory::win32 {

namespace {

constexpr UINT_PTR kRepaintTimer = 0x4c52;  // "LR"
constexpr wchar_t kRepaintProperty[] = L"HalvoryListRepaint";

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

void CALLBACK Tick(HWND list, UINT, UINT_PTR, ::DWORD) {
    if (auto* repaint = static_cast<ListRepaint*>(GetPropW(list, kRepaintProperty))) {
        repaint->OnTimer();
    }
}

}  // namespace

bool ListRepaint::Take(UINT msg, WPARAM wParam, std::intptr_t& result) {
    static_assert(WM_SETREDRAW == 0x000B && WM_VSCROLL == 0x0115 && SB_BOTTOM == 7);
    if (list_ == 0) return false;
    if (msg == WM_SETREDRAW) {
        walkRedraw_ = wParam != 0;
        if (!walkRedraw_) {
            Hold();
        } else if (held_) {
            ShowSoon();
        }
        result = 0;
        return true;
    }
    if (msg == WM_VSCROLL && LOWORD(wParam) == SB_BOTTOM) {
        Hold();
        scrollOwed_ = true;
        if (walkRedraw_) ShowSoon();
        result = 0;
        return true;
    }
    return false;
}

void ListRepaint::Before() {
    if (list_ == 0) return;
    Hold();
    if (walkRedraw_) ShowSoon();
}

void ListRepaint::Hold() {
    if (held_) return;
    held_ = true;
    SendMessageW(Hwnd(list_), WM_SETREDRAW, FALSE, 0);
}

void ListRepaint::ShowSoon() {
    const auto waited = Clock::now() - shown_;
    if (waited >= kListRepaintInterval) {
        Show();
        return;
    }
    if (timerSet_) return;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(kListRepaintInterval - waited).count();
    SetPropW(Hwnd(list_), kRepaintProperty, this);
    timerSet_ = SetTimer(Hwnd(list_), kRepaintTimer, static_cast<UINT>(left), Tick) != 0;
    if (!timerSet_) Show();  // no timer to be had: painted now rather than never
}

void ListRepaint::OnTimer() {
    KillTimer(Hwnd(list_), kRepaintTimer);
    timerSet_ = false;
    // With the walk's repainting off, the walk's next WM_SETREDRAW paints what is owed.
    if (held_ && walkRedraw_) Show();
}

void ListRepaint::Flush() {
    walkRedraw_ = true;
    if (held_) Show();
}

void ListRepaint::Show() {
    const HWND list = Hwnd(list_);
    if (timerSet_) {
        KillTimer(list, kRepaintTimer);
        timerSet_ = false;
    }
    // Scrolled while its repainting is still off, so that the rows are painted once, where
    // they end up.
    if (scrollOwed_) SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    scrollOwed_ = false;
    held_ = false;
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Windows' list box does not repaint on WM_SETREDRAW; Wine's does only for some changes.
    InvalidateRect(list, nullptr, TRUE);
    // Painted now: the walk may turn repainting off again before the next pump.
    UpdateWindow(list);
    shown_ = Clock::now();
}

}  // namespace halvory::win32
