// Both come from hooks of this thread, set for the life of the box: the CBT hook sees the box
// once it is laid out, as it is activated, and the keyboard hook sees Ctrl+C before the box's
// focused button does. Where user32 copies on Ctrl+C itself, it writes the same text after us.
// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/message_box.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/wide_names.h"
#include "window/message_box_copy.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::win32 {
namespace {

struct OpenBox {
    std::string_view text, title;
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
        const std::intptr_t wanted = FitTitle(box, TitleOf(box));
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
    wchar_t button[64] = L"OK";
    if (open.box != nullptr) GetDlgItemTextW(open.box, IDOK, button, 64);
    const std::string copy = MessageBoxCopyText(open.title, open.text, {Utf8(button)}, "\r\n");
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

// The text as the box shows it, inside the work area: a line wider than the box may be is
// broken where it reaches that width (after a backslash or a space near the break, else at any
// character), since the box would otherwise be as wide as the longest line, a long path off
// the screen with the button; and where the lines would be taller than the work area, the
// middle ones give way to an ellipsis, keeping a path's start and its end. The whole text is
// what Ctrl+C copies.
std::wstring WrappedForBox(const std::wstring& text) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return text;
    // Room for the frame, the icon and the margins beside the text, and above and below it
    // for the caption and the row of buttons.
    const int iconRoom = GetSystemMetrics(SM_CXICON) + 4 * GetSystemMetrics(SM_CXFRAME) + 48;
    const int widest = std::max<int>(100, (work.right - work.left) * 9 / 10 - iconRoom);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW textMetrics{};
    GetTextMetricsW(dc, &textMetrics);
    std::vector<std::wstring> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        const bool crlf = !line.empty() && line.back() == L'\r';
        if (crlf) line.remove_suffix(1);
        do {
            INT fit = 0;
            SIZE extent{};
            // A margin against the box's own measure, which may break a line a unit sooner.
            GetTextExtentExPointW(dc, line.data(), static_cast<int>(line.size()),
                                  widest - 4 * textMetrics.tmAveCharWidth, &fit, nullptr, &extent);
            size_t take = std::max<size_t>(1, static_cast<size_t>(fit));
            if (take < line.size()) {
                const size_t gentle = line.substr(0, take).find_last_of(L"\\ ");
                if (gentle != std::wstring_view::npos && gentle + 1 >= take * 3 / 4) take = gentle + 1;
            }
            lines.emplace_back(line.substr(0, std::min(take, line.size())));
            line.remove_prefix(std::min(take, line.size()));
        } while (!line.empty());
        start = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    const int lineHeight = std::max<int>(1, textMetrics.tmHeight);
    const int room = (work.bottom - work.top) - 4 * GetSystemMetrics(SM_CYCAPTION) - 3 * lineHeight;
    const size_t most = static_cast<size_t>(std::max(3, room / lineHeight));
    if (lines.size() > most) {
        const size_t tail = (most - 1) / 2, head = most - 1 - tail;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head),
                    lines.end() - static_cast<std::ptrdiff_t>(tail));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(head), L"\u2026");
    }
    std::wstring wrapped;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) wrapped += L"\r\n";
        wrapped += lines[i];
    }
    return wrapped;
}

}  // namespace

int ShowMessageBox(std::intptr_t owner, std::string_view text, std::string_view title,
                   unsigned style) {
    const std::wstring wideText = WrappedForBox(Wide(text)), wideTitle = Wide(title);
    OpenBox open{text, title};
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
