// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/status_strip.h"

#include "platform/win32/wide_names.h"
#include "window/form_design.h"
#include "window/strip_text.h"

#include <windows.h>

#include <new>
#include <string>
#include <string_view>

namespace halvory::win32 {

namespace {

constexpr wchar_t kStripClass[] = L"HalvoryPicture1";
// Timer numbers belong to a window, so this one need differ only from other timers of the same
// strip.
constexpr UINT_PTR kPaintTimer = 1;

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

StatusStrip* StripOf(HWND window) {
    return reinterpret_cast<StatusStrip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

// A wide window, so that its text carries every unit of a folder's name.
struct StatusStrip::Procedure {
    // The StatusStrip travels as the creation parameter and is stored at WM_NCCREATE; a message
    // that comes before finds null and gets the default handling. WM_NCCREATE itself goes on to
    // DefWindowProcW, whose reply lets the creation continue.
    static LRESULT CALLBACK Strip(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        StatusStrip* strip = StripOf(window);
        if (strip == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
            case WM_TIMER:
                if (wParam != kPaintTimer) break;
                // A timer set with SetTimer repeats until it is killed; this one is to fire once
                // for each batch of changes.
                KillTimer(window, kPaintTimer);
                // Cleared before Publish, so that a throw there still leaves the next Print or
                // Clear able to set the timer. The throw itself must not leave a window procedure,
                // which the system calls.
                strip->paintPending_ = false;
                try {
                    strip->Publish();
                } catch (...) {
                    // Out of memory: the text stays as it was until the next paint.
                }
                return 0;
            case WM_ERASEBKGND:
                return 1;  // painted whole in WM_PAINT, without flicker
            case WM_PAINT:
                strip->Paint();
                return 0;
            case WM_NCDESTROY:
                // From here on Dock and SchedulePaint return early instead of using a dead handle.
                strip->window_ = 0;
                break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

// The window keeps a pointer to this object, which must therefore stay at its address while the
// window lives. The font is only borrowed and must outlast the painting. The window has no size
// until Dock gives it one.
void StatusStrip::Create(WindowHandle parent, WindowHandle font) {
    font_ = font;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW strip{};
    strip.cbSize = sizeof strip;
    strip.lpfnWndProc = Procedure::Strip;
    strip.hInstance = instance;
    strip.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    strip.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    strip.lpszClassName = kStripClass;
    RegisterClassExW(&strip);  // fails harmlessly once registered
    window_ = reinterpret_cast<WindowHandle>(
        CreateWindowExW(0, kStripClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Hwnd(parent),
                        nullptr, instance, this));
}

// Lays the strip across the full width at the parent's bottom: in a client area 400 high, a height
// of 60 puts its top at 340. It reads the parent's size at the call, so it has to be called again
// when that changes.
void StatusStrip::Dock(int height) {
    if (window_ == 0) return;
    RECT client;
    GetClientRect(GetParent(Hwnd(window_)), &client);
    MoveWindow(Hwnd(window_), 0, client.bottom - height, client.right, height, TRUE);
}

void StatusStrip::Clear() {
    lines_.clear();
    SchedulePaint();
}

void StatusStrip::Print(std::string_view line) {
    lines_.emplace_back(line);
    SchedulePaint();
}

void StatusStrip::Flush() {
    if (!paintPending_ || window_ == 0) return;
    KillTimer(Hwnd(window_), kPaintTimer);
    paintPending_ = false;
    try {
        Publish();
    } catch (...) {
        // Out of memory: the text stays as it was until the next paint.
    }
    UpdateWindow(Hwnd(window_));
}

// The first change starts the timer and later ones leave it running, so a steady flow of lines
// cannot put the repaint off: a hundred Prints within one interval lead to one Publish. Where no
// timer can be had, the change is published at once.
void StatusStrip::SchedulePaint() {
    if (paintPending_ || window_ == 0) return;
    paintPending_ = SetTimer(Hwnd(window_), kPaintTimer,
                             static_cast<UINT>(kStripRepaintInterval.count()), nullptr) != 0;
    if (!paintPending_) Publish();
}

// Sets the window's text for those who read it from outside, with a line break between lines but
// none at the end. Paint draws from lines_ instead, so the strip has to be invalidated here as
// well.
void StatusStrip::Publish() {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines_[i];
    }
    SetWindowTextW(Hwnd(window_), Wide(text).c_str());
    InvalidateRect(Hwnd(window_), nullptr, FALSE);
}

void StatusStrip::Paint() {
    const HWND window = Hwnd(window_);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // WM_ERASEBKGND claims the background without painting it, so the whole area has to be filled
    // here, or old text would show through.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font_));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    // Measures in the font selected into dc above, so the widths match what DrawTextW draws below.
    const auto measure = [dc](std::string_view text) {
        const std::wstring wide = Wide(text);
        SIZE extent{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    // One below the strip's height is cut by its edge.
    RECT line = client;
    try {
        for (const std::string& text : lines_) {
            if (line.top >= client.bottom) break;
            line.bottom = line.top + metrics.tmHeight;
            const std::wstring shown = Wide(ShownStripLine(text, client.right, measure));
            // DT_NOPREFIX keeps an ampersand in a name as it is instead of underlining the next
            // character.
            DrawTextW(dc, shown.data(), static_cast<int>(shown.size()), &line,
                      DT_SINGLELINE | DT_NOPREFIX);
            line.top = line.bottom;
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the lines not drawn yet stay blank until the next paint.
    }
    // Reached after the catch as well, so that running out of memory still gives the DC its font
    // back and pairs BeginPaint with EndPaint.
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}

}  // namespace halvory::win32
