// Both come from hooks of this thread, set for the life of the box: the CBT hook sees the box
// once it is laid out, as it is activated, and the keyboard hook sees Ctrl+C before the box's
// focused button does. Where user32 copies on Ctrl+C itself, it writes the same text after us.
// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/message_box.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/text_fit.h"
#include "platform/win32/wide_names.h"
#include "window/message_box_copy.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace halvory::win32 {
namespace {

struct OpenBox {
    std::string_view text, title;
    // The title is wider than the box can be, and is shown whole at the top of the text too.
    bool titleInText = false;
    HWND box = nullptr;
    HHOOK activation = nullptr, keyboard = nullptr;
};

thread_local OpenBox* openBox = nullptr;

// The width the box's frame needs for its whole title: the text in the caption font, the
// window menu's icon and room for three caption buttons. A window manager that draws the frame
// itself (under Wine on X) may use all three buttons and a wider face than the caption font:
// the text is given half as much again.
int TitleWidth(HWND box, const std::wstring& title) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return 0;
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, font);
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, title.data(), static_cast<int>(title.size()), &text,
              DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    DeleteObject(font);
    return text.right * 3 / 2 + GetSystemMetrics(SM_CXSMICON) + 3 * metrics.iCaptionWidth +
           2 * GetSystemMetrics(SM_CXFRAME) + 2 * metrics.iCaptionHeight;
}

// A button the box shows (its template may hold hidden ones).
bool IsButton(HWND window) {
    wchar_t className[16];
    return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0 &&
           GetClassNameW(window, className, 16) && lstrcmpiW(className, L"Button") == 0;
}

// Widens the box to its title's width, about its centre, within the work area, and centres its
// row of buttons again. Returns the width the title wants.
int FitTitle(HWND box, const std::wstring& title) {
    RECT frame;
    GetWindowRect(box, &frame);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left;
    const int wanted = std::min<int>(TitleWidth(box, title), work.right - work.left);
    if (wanted <= width) return wanted;
    const int left = std::max<int>(work.left, frame.left - (wanted - width) / 2);
    SetWindowPos(box, nullptr, left, frame.top, wanted, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    RECT row{INT_MAX, 0, INT_MIN, 0};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsButton(child)) continue;
        RECT button;
        GetWindowRect(child, &button);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
        row.left = std::min(row.left, button.left);
        row.right = std::max(row.right, button.right);
    }
    if (row.left > row.right) return wanted;
    RECT client;
    GetClientRect(box, &client);
    const int shift = (client.right - (row.right - row.left)) / 2 - row.left;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsButton(child)) continue;
        RECT button;
        GetWindowRect(child, &button);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
        SetWindowPos(child, nullptr, button.left + shift, button.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return wanted;
}

// The most a box's text may take of the work area's height, the caption and the buttons apart.
// A title shown in the text may take the box to the work area's height, its caption, margins
// and buttons apart: no part of the title is shown anywhere else.
int BoxTextHeight(const RECT& work, bool titleInText) {
    if (titleInText) return (work.bottom - work.top) - 8 * GetSystemMetrics(SM_CYCAPTION);
    return (work.bottom - work.top) * 3 / 4 - 4 * GetSystemMetrics(SM_CYCAPTION);
}

// What the box's text control shows, inside width and height in the font selected into dc
// (text_fit.h): the text, and above it, where the caption cannot hold it, the whole title,
// broken alike. The title takes what the text leaves, a third of the height at least.
std::wstring BoxBody(HDC dc, const std::wstring& title, const std::wstring& text, int width,
                     int height) {
    if (title.empty()) return FittedText(dc, text, width, height);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int line = std::max<int>(1, metrics.tmHeight);
    const std::wstring fittedText = FittedText(dc, text, width, height * 2 / 3);
    RECT needed{0, 0, width, 0};
    DrawTextW(dc, fittedText.c_str(), static_cast<int>(fittedText.size()), &needed,
              DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    const int textHeight = std::max<int>(line, needed.bottom - needed.top);
    const int titleHeight = std::max<int>(height / 3, height - textHeight - line);
    return FittedText(dc, title, width, titleHeight) + L"\r\n\r\n" + fittedText;
}

// The box's text control: the static that is not its icon.
HWND TextControl(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16];
        if (GetClassNameW(child, className, 16) && lstrcmpiW(className, L"Static") == 0 &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            return child;
        }
    }
    return nullptr;
}

// A box larger than the work area: its text broken again at the width the box gave it, the
// box made no taller than that text needs, and placed inside the work area. Wine gives a text
// of long lines less width than they were broken for, and wraps each again, so that a long
// path's box would reach far below the screen with its button.
void FitTextHeight(HWND box, const std::wstring* wholeTitle, const std::wstring* wholeText) {
    const HWND text = TextControl(box);
    if (text == nullptr) return;
    RECT work, laidOut;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(box, &laidOut);
    const bool titled = wholeTitle != nullptr && !wholeTitle->empty();
    // A box that fits is left as the system laid it out; one with its title in its text,
    // which Wine lays out for more lines than it shows, is made no taller than they need.
    if (!titled && laidOut.bottom - laidOut.top <= work.bottom - work.top &&
        laidOut.right - laidOut.left <= work.right - work.left) {
        return;
    }
    RECT area;
    GetWindowRect(text, &area);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&area), 2);
    std::wstring shown(static_cast<size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
    shown.resize(static_cast<size_t>(GetWindowTextW(text, shown.data(), int(shown.size()))));
    const HDC dc = GetDC(text);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
    // Broken again at the width the box gave its text, which may be less than it was
    // broken for.
    if (wholeText != nullptr) {
        const std::wstring fitted = BoxBody(dc, wholeTitle != nullptr ? *wholeTitle : L"",
                                            *wholeText, area.right - area.left,
                                            BoxTextHeight(work, titled));
        if (fitted != shown) {
            shown = fitted;
            SetWindowTextW(text, shown.c_str());
        }
    }
    RECT needed{0, 0, area.right - area.left, 0};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &needed,
              DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    const int spare = (area.bottom - area.top) - (needed.bottom - needed.top);
    RECT frame;
    GetWindowRect(box, &frame);
    if (spare > 0) {
        SetWindowPos(text, nullptr, 0, 0, area.right - area.left, needed.bottom - needed.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsButton(child)) continue;
            RECT button;
            GetWindowRect(child, &button);
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
            SetWindowPos(child, nullptr, button.left, button.top - spare, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        frame.bottom -= spare;
    }
    const int height = frame.bottom - frame.top;
    const int top = std::max<int>(work.top, std::min<int>(frame.top, work.bottom - height));
    SetWindowPos(box, nullptr, frame.left, top, frame.right - frame.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr UINT kFitTitle = WM_APP + 1;
// On the box: its own procedure, kept while ours stands in for it; the width its title wants,
// once fitted; how many times it has been fitted again.
constexpr wchar_t kBoxProcedure[] = L"HalvoryMessageBoxProcedure";
constexpr wchar_t kFittedWidth[] = L"HalvoryMessageBoxFittedWidth";
constexpr wchar_t kRefits[] = L"HalvoryMessageBoxRefits";
// A window manager that insists on a narrower box is not fought for long.
constexpr std::intptr_t kMostRefits = 3;

// The box's title, as the box shows it.
std::wstring TitleOf(HWND box) {
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(box, title.data(), int(title.size()))));
    return title;
}

std::intptr_t PropertyOf(HWND box, const wchar_t* name) {
    return reinterpret_cast<std::intptr_t>(GetPropW(box, name));
}

void Fit(HWND box) {
    try {
        if (PropertyOf(box, kFittedWidth) == 0) {
            const OpenBox* open = openBox;
            const std::wstring whole = open != nullptr ? Wide(open->text) : std::wstring();
            const std::wstring title =
                open != nullptr && open->titleInText ? Wide(open->title) : std::wstring();
            FitTextHeight(box, &title, open != nullptr ? &whole : nullptr);
        }
        // A title shown whole in the text gains nothing from a box as wide as the work area.
        RECT frame;
        GetWindowRect(box, &frame);
        const std::intptr_t wanted = openBox != nullptr && openBox->titleInText
                                         ? frame.right - frame.left
                                         : FitTitle(box, TitleOf(box));
        SetPropW(box, kFittedWidth, reinterpret_cast<HANDLE>(wanted));
    } catch (...) {
        // The box keeps its own width.
    }
}

// Stands in for the box's own procedure for the box's life. The box is fitted once it has been
// shown: only then is its layout done (its button may take the focus, and so activate the box,
// half-way through it), and only a visible window is resized at once under every window
// manager. A box narrowed afterwards is fitted again: under Wine on X, a late configure event
// of the box's first mapping can undo the widening.
LRESULT CALLBACK FittingBox(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto boxProcedure = reinterpret_cast<WNDPROC>(GetPropW(box, kBoxProcedure));
    if (boxProcedure == nullptr) return DefWindowProcW(box, message, wParam, lParam);
    switch (message) {
        case WM_SHOWWINDOW:
            if (wParam && PropertyOf(box, kFittedWidth) == 0) PostMessageW(box, kFitTitle, 0, 0);
            break;
        case kFitTitle:
            Fit(box);
            return 0;
        case WM_WINDOWPOSCHANGED: {
            const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
            const std::intptr_t refits = PropertyOf(box, kRefits);
            if ((position.flags & SWP_NOSIZE) == 0 && position.cx < PropertyOf(box, kFittedWidth) &&
                refits < kMostRefits) {
                SetPropW(box, kRefits, reinterpret_cast<HANDLE>(refits + 1));
                PostMessageW(box, kFitTitle, 0, 0);
            }
            break;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProcedure));
            for (const wchar_t* name : {kBoxProcedure, kFittedWidth, kRefits})
                RemovePropW(box, name);
            break;
        default:
            break;
    }
    return CallWindowProcW(boxProcedure, box, message, wParam, lParam);
}

void CopyBox(const OpenBox& open) {
    // Its buttons in the order the box shows them (Yes, No).
    std::vector<std::string> buttons;
    for (HWND child = open.box != nullptr ? GetWindow(open.box, GW_CHILD) : nullptr; child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsButton(child)) continue;
        wchar_t button[64] = L"";
        GetWindowTextW(child, button, 64);
        buttons.push_back(Utf8(button));
    }
    if (buttons.empty()) buttons.push_back("OK");
    const std::string copy = MessageBoxCopyText(open.title, open.text, buttons, "\r\n");
    PutOnClipboard(reinterpret_cast<std::intptr_t>(open.box), Wide(copy));
}

LRESULT CALLBACK OnActivation(int code, WPARAM wParam, LPARAM lParam) {
    OpenBox* open = openBox;
    if (code == HCBT_ACTIVATE && open != nullptr && open->box == nullptr) {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t className[16];
        if (GetClassNameW(window, className, 16) && lstrcmpW(className, L"#32770") == 0) {
            open->box = window;
            if (const LONG_PTR own = GetWindowLongPtrW(window, GWLP_WNDPROC);
                SetPropW(window, kBoxProcedure, reinterpret_cast<HANDLE>(own))) {
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FittingBox));
            }
            if (IsWindowVisible(window)) Fit(window);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK OnKey(int code, WPARAM wParam, LPARAM lParam) {
    const bool pressed = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
    OpenBox* open = openBox;
    if (code == HC_ACTION && pressed && wParam == 'C' && GetKeyState(VK_CONTROL) < 0 &&
        open != nullptr && open->box != nullptr) {
        try {
            CopyBox(*open);
        } catch (...) {
            // Nothing copied.
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The text as the box shows it, inside the work area (text_fit.h): the box is as wide as its
// longest line, and a long path would put it and its button off the screen. A title given
// (one too wide for any caption) is shown whole above it. Ctrl+C copies the whole text and
// the title once.
std::wstring FittedForBox(const std::wstring& title, const std::wstring& text) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return text;
    // Room beside the text for the frame, the icon and the margins; above and below it for
    // the caption and the row of buttons.
    const int width = (work.right - work.left) * 9 / 10 - GetSystemMetrics(SM_CXICON) -
                      4 * GetSystemMetrics(SM_CXFRAME) - 48;
    const int height = BoxTextHeight(work, !title.empty());
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    std::wstring fitted = BoxBody(dc, title, text, width, height);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return fitted;
}

}  // namespace

int ShowMessageBox(std::intptr_t owner, std::string_view text, std::string_view title,
                   unsigned style) {
    // A box owned by a minimised window would be hidden with it, and the command that raised
    // it (a result's open during a run, the end of a run) would seem to hang: the window is
    // restored first, so that the box shows at once beside what it is about.
    if (owner != 0 && IsIconic(reinterpret_cast<HWND>(owner))) {
        ShowWindow(reinterpret_cast<HWND>(owner), SW_RESTORE);
    }
    const std::wstring wideTitle = Wide(title);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // A caption does not wrap: a title wider than the box can be would be cut.
    const bool titleInText = TitleWidth(nullptr, wideTitle) > work.right - work.left;
    const std::wstring wideText =
        FittedForBox(titleInText ? wideTitle : std::wstring(), Wide(text));
    OpenBox open{text, title, titleInText};
    OpenBox* outer = openBox;
    openBox = &open;
    const DWORD thread = GetCurrentThreadId();
    open.activation = SetWindowsHookExW(WH_CBT, OnActivation, nullptr, thread);
    open.keyboard = SetWindowsHookExW(WH_KEYBOARD, OnKey, nullptr, thread);
    const int reply =
        MessageBoxW(reinterpret_cast<HWND>(owner), wideText.c_str(), wideTitle.c_str(), style);
    if (open.keyboard != nullptr) UnhookWindowsHookEx(open.keyboard);
    if (open.activation != nullptr) UnhookWindowsHookEx(open.activation);
    openBox = outer;
    return reply;
}

}  // namespace halvory::win32
