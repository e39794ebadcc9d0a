// Our headers come before windows.h, whose macros (MB_OK, LB_ADDSTRING, WM_SETREDRAW, ...)
// would otherwise rewrite the names they declare. Below windows.h this file uses the system's
// own names for the system's constants; the values are the same (checked where ours are used).
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/icon_resource.h"
#include "platform/win32/input_dialog.h"
#include "platform/win32/message_box.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <string>

namespace halvory::win32 {

namespace {

constexpr char kFormClass[] = "HalvoryForm1";
constexpr char kStripClass[] = "HalvoryPicture1";
constexpr UINT_PTR kStripPaintTimer = 1;
// How often at most the strip is repainted during a run: the text changes every folder, far
// more often than anyone can read it.
constexpr UINT kStripPaintMilliseconds = 50;
constexpr int kClientWidth96 = 450, kClientHeight96 = 238, kStripHeight96 = 17;
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
WindowHandle Handle(const void* native) { return reinterpret_cast<WindowHandle>(native); }

UINT MenuId(MenuCommand command) { return command == MenuCommand::mnuFindFiles ? 1 : 2; }

Win32Toolkit* ToolkitOf(HWND window) {
    return reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void Remember(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
}

// The program's icon at the size the system shows in the given place, drawn from the nearest of
// the icon's images; Windows' generic one in a program built without the icon.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    const auto icon = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(HALVORY_ICON_RESOURCE), IMAGE_ICON,
                   GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
    return icon != nullptr ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

// The height of one line of text in the font, in pixels.
int LineHeight(WindowHandle font) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, reinterpret_cast<HGDIOBJ>(font));
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

// A handler that failed has left the form half-way through a step (a caption "&Stop!", a flag
// set), so the program does not go on: it says why it ends, and ends with exit code 1. Nothing
// here allocates, as the failure is most often the lack of memory.
int ReportFailure(const std::exception_ptr& failure) noexcept {
    const char* text = "Halvory has met an error it cannot recover from and ends.";
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        text = "Halvory has run out of memory and ends.";
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
    }
    MessageBoxA(nullptr, text, "Halvory", MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

// The window procedures of the form and of the strip: they turn messages into calls of the
// form's handlers and into the strip's painting.
struct WindowProcedures {
    static LRESULT CALLBACK Form(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Remember(window, message, lParam);
        Win32Toolkit* toolkit = ToolkitOf(window);
        if (toolkit == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        switch (message) {
            case WM_COMMAND:
                if (HIWORD(wParam) == 0 && lParam == 0) {  // from the menu
                    if (LOWORD(wParam) == MenuId(MenuCommand::mnuFindFiles)) {
                        toolkit->CallForm([&] { toolkit->form_->mnuFindFiles_Click(); });
                    } else if (LOWORD(wParam) == MenuId(MenuCommand::mnuFolderInfo)) {
                        toolkit->CallForm([&] { toolkit->form_->mnuFolderInfo_Click(); });
                    }
                    return 0;
                }
                if (lParam == toolkit->list_) toolkit->results_.Notified(HIWORD(wParam));
                break;
            case WM_SIZE:
                toolkit->DockStrip();
                if (toolkit->loaded_) toolkit->CallForm([&] { toolkit->form_->Form_Resize(); });
                return 0;
            case WM_CLOSE: {
                int cancel = 0;
                toolkit->CallForm([&] { toolkit->form_->Form_Unload(cancel); });
                if (cancel == 0) toolkit->EndProgram();
                return 0;  // never DefWindowProc: it would destroy the window under a run
            }
            case WM_SETCURSOR:
                if (toolkit->pointer_ == MousePointer::Hourglass) {
                    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
                    return TRUE;
                }
                break;
            case WM_SETFOCUS:
                if (toolkit->list_ != 0) SetFocus(Hwnd(toolkit->list_));
                return 0;
            case WM_DESTROY:
                toolkit->main_ = 0;
                if (!toolkit->ended_) {
                    toolkit->ended_ = true;
                    PostQuitMessage(0);
                }
                return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK Strip(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Remember(window, message, lParam);
        Win32Toolkit* toolkit = ToolkitOf(window);
        if (toolkit == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        switch (message) {
            case WM_TIMER:
                if (wParam == kStripPaintTimer) {
                    KillTimer(window, kStripPaintTimer);
                    toolkit->stripPaintPending_ = false;
                    toolkit->PublishStripText();
                    InvalidateRect(window, nullptr, FALSE);
                }
                return 0;
            case WM_ERASEBKGND:
                return 1;  // painted whole in WM_PAINT, without flicker
            case WM_PAINT: {
                PAINTSTRUCT paint;
                const HDC dc = BeginPaint(window, &paint);
                RECT client;
                GetClientRect(window, &client);
                FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
                const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(toolkit->font_));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                TEXTMETRICA metrics;
                GetTextMetricsA(dc, &metrics);
                // A line too long for the strip loses the middle of its path to an ellipsis,
                // keeping the drive and the innermost folder; one below the strip's height is
                // cut by its edge.
                RECT line = client;
                for (const std::string& text : toolkit->stripLines_) {
                    if (line.top >= client.bottom) break;
                    line.bottom = line.top + metrics.tmHeight;
                    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &line,
                              DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
                    line.top = line.bottom;
                }
                SelectObject(dc, oldFont);
                EndPaint(window, &paint);
                return 0;
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

Win32Toolkit::~Win32Toolkit() {
    if (main_ != 0) DestroyWindow(Hwnd(main_));
    if (font_ != 0) DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
}

template <typename Handler>
void Win32Toolkit::CallForm(Handler handler) {
    if (ended_ || form_ == nullptr) return;
    try {
        handler();
    } catch (const ProgramEnded&) {
        // The run that the handler started has unwound; the program ends at the main loop.
    } catch (...) {
        failure_ = std::current_exception();
        EndProgram();
    }
}

void Win32Toolkit::CreateWindows() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSEXA form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = WindowProcedures::Form;
    form.hInstance = instance;
    form.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
    form.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    form.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = kFormClass;
    RegisterClassExA(&form);

    WNDCLASSEXA strip = form;
    strip.lpfnWndProc = WindowProcedures::Strip;
    strip.hIcon = nullptr;
    strip.hIconSm = nullptr;
    strip.lpszClassName = kStripClass;
    RegisterClassExA(&strip);

    // The process is dpi aware (its manifest says so): sizes given at 96 dpi are scaled here.
    const HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int clientWidth = MulDiv(kClientWidth96, dpi_, 96);
    const int clientHeight = MulDiv(kClientHeight96, dpi_, 96);

    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_ = Handle(CreateFontIndirectA(&metrics.lfMessageFont));
    // At least one whole line of the strip's font: a larger font than 17 pixels at 96 dpi
    // hold would lose the bottoms of g and p.
    stripHeight_ = std::max(MulDiv(kStripHeight96, dpi_, 96), LineHeight(font_));

    // Two top-level commands and no submenus: choosing one, or its mnemonic, runs it.
    const HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, MenuId(MenuCommand::mnuFindFiles), "Find File(s)...");
    AppendMenuA(menu, MF_STRING, MenuId(MenuCommand::mnuFolderInfo), "Folder &Info...");
    menu_ = Handle(menu);

    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, kFormStyle, TRUE, 0);
    const HWND window = CreateWindowExA(0, kFormClass, "Halvory", kFormStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, outer.right - outer.left,
                                        outer.bottom - outer.top, nullptr, menu, instance, this);
    main_ = Handle(window);
    // A menu bar that wraps onto two lines takes more than AdjustWindowRectEx allowed for.
    RECT client;
    GetClientRect(window, &client);
    if (client.bottom != clientHeight || client.right != clientWidth) {
        RECT frame;
        GetWindowRect(window, &frame);
        SetWindowPos(window, nullptr, 0, 0,
                     frame.right - frame.left + clientWidth - client.right,
                     frame.bottom - frame.top + clientHeight - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Not sorted (no LBS_SORT), any height (not whole lines), no horizontal extent; an
    // extended selection, and notifications (a double-click) to the window.
    const HWND list = CreateWindowExA(
        WS_EX_CLIENTEDGE, "LISTBOX", "Results",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
            LBS_EXTENDEDSEL | LBS_NOTIFY,
        0, 0,
        clientWidth, clientHeight - stripHeight_, window, nullptr, instance, nullptr);
    list_ = Handle(list);
    ::SendMessageA(list, WM_SETFONT, static_cast<WPARAM>(font_), FALSE);
    results_.Attach(list_, main_);

    strip_ = Handle(CreateWindowExA(0, kStripClass, "", WS_CHILD | WS_VISIBLE, 0,
                                    clientHeight - stripHeight_, clientWidth, stripHeight_,
                                    window, nullptr, instance, this));
    DockStrip();
}

int Win32Toolkit::Run(FormEvents& form) {
    CreateWindows();
    form_ = &form;
    CallForm([&] { form.Form_Load(); });
    loaded_ = true;
    // The first show lays the list out, as every later change of size does.
    CallForm([&] { form.Form_Resize(); });
    if (!ended_) {
        ShowWindow(Hwnd(main_), SW_SHOW);
        // A window manager (under Wine) may place a window where it likes when it first
        // appears; the form's own placement holds.
        if (placed_) MoveForm(placedLeft_, placedTop_);
        UpdateWindow(Hwnd(main_));
        SetFocus(Hwnd(list_));
    }

    MSG message;
    while (!ended_ && GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(&message);
    if (main_ != 0) DestroyWindow(Hwnd(main_));
    // The loop may end on ended_ with the end's WM_QUIT still queued: a later modal loop (the
    // failure's message box) would take it as its own.
    PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return failure_ ? ReportFailure(failure_) : 0;
}

void Win32Toolkit::Dispatch(const void* pending) {
    const MSG& message = *static_cast<const MSG*>(pending);
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        (message.hwnd == Hwnd(main_) || IsChild(Hwnd(main_), message.hwnd))) {
        const int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) |
                          (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                          (GetKeyState(VK_MENU) < 0 ? 4 : 0);
        CallForm([&] { form_->Form_KeyDown(static_cast<int>(message.wParam), shift); });
        if (ended_) return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void Win32Toolkit::DoEvents() {
    MSG message;
    while (!ended_ && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ended_ = true;
            break;
        }
        Dispatch(&message);
    }
    if (ended_) throw ProgramEnded{};
}

void Win32Toolkit::DockStrip() {
    if (strip_ == 0) return;
    RECT client;
    GetClientRect(Hwnd(main_), &client);
    ::MoveWindow(Hwnd(strip_), 0, client.bottom - stripHeight_, client.right, stripHeight_, TRUE);
}

void Win32Toolkit::ScheduleStripPaint() {
    if (stripPaintPending_ || strip_ == 0) return;
    stripPaintPending_ = SetTimer(Hwnd(strip_), kStripPaintTimer, kStripPaintMilliseconds,
                                  nullptr) != 0;
    if (!stripPaintPending_) {
        PublishStripText();
        InvalidateRect(Hwnd(strip_), nullptr, FALSE);
    }
}

void Win32Toolkit::PublishStripText() {
    std::string text;
    for (size_t i = 0; i < stripLines_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += stripLines_[i];
    }
    SetWindowTextA(Hwnd(strip_), text.c_str());
}

void Win32Toolkit::StripClear() {
    stripLines_.clear();
    ScheduleStripPaint();
}

void Win32Toolkit::StripPrint(std::string_view line) {
    stripLines_.emplace_back(line);
    ScheduleStripPaint();
}

void Win32Toolkit::ListClear() { ::SendMessageA(Hwnd(list_), LB_RESETCONTENT, 0, 0); }

// A menu command's own menu loop has ended before the command runs: the list takes the focus.
void Win32Toolkit::FocusResults() { SetFocus(Hwnd(list_)); }

std::int64_t Win32Toolkit::ListCount() {
    return ::SendMessageA(Hwnd(list_), LB_GETCOUNT, 0, 0);
}

LRESULT Win32Toolkit::SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(Hwnd(window), msg, wParam, lParam);
}

BOOL Win32Toolkit::MoveWindow(WindowHandle window, int x, int y, int width, int height,
                              BOOL repaint) {
    return ::MoveWindow(Hwnd(window), x, y, width, height, repaint);
}

void Win32Toolkit::SetMenuCaption(MenuCommand command, std::string_view caption) {
    std::string text(caption);
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = text.data();
    SetMenuItemInfoA(reinterpret_cast<HMENU>(menu_), MenuId(command), FALSE, &item);
    DrawMenuBar(Hwnd(main_));
}

void Win32Toolkit::SetMenuEnabled(MenuCommand command, bool enabled) {
    EnableMenuItem(reinterpret_cast<HMENU>(menu_), MenuId(command),
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(Hwnd(main_));
}

void Win32Toolkit::SetMousePointer(MousePointer pointer) {
    pointer_ = pointer;
    // WM_SETCURSOR comes only when the mouse moves; show the change at once where it is.
    POINT where;
    if (GetCursorPos(&where)) {
        const HWND under = WindowFromPoint(where);
        if (under == Hwnd(main_) || IsChild(Hwnd(main_), under)) {
            SetCursor(LoadCursorA(nullptr, pointer == MousePointer::Hourglass ? IDC_WAIT
                                                                               : IDC_ARROW));
        }
    }
}

std::string Win32Toolkit::InputBox(std::string_view prompt, std::string_view title,
                                   std::string_view defaultAnswer) {
    std::string answer = RunInputDialog(main_, prompt, title, defaultAnswer);
    return ended_ ? std::string() : answer;
}

void Win32Toolkit::MsgBox(std::string_view text, UINT style, std::string_view title) {
    static_assert(MB_OK == 0 && MB_ICONINFORMATION == 0x40);
    ShowMessageBox(main_, text, title, style);
}

void Win32Toolkit::Beep() { MessageBeep(MB_OK); }

int Win32Toolkit::ClientWidth() {
    RECT client;
    GetClientRect(Hwnd(main_), &client);
    return client.right;
}

int Win32Toolkit::ClientHeight() {
    RECT client;
    GetClientRect(Hwnd(main_), &client);
    return client.bottom;
}

int Win32Toolkit::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Toolkit::ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

int Win32Toolkit::WindowWidth() {
    RECT frame;
    GetWindowRect(Hwnd(main_), &frame);
    return frame.right - frame.left;
}

int Win32Toolkit::WindowHeight() {
    RECT frame;
    GetWindowRect(Hwnd(main_), &frame);
    return frame.bottom - frame.top;
}

void Win32Toolkit::MoveForm(int left, int top) {
    placed_ = true;
    placedLeft_ = left;
    placedTop_ = top;
    SetWindowPos(Hwnd(main_), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Toolkit::EndProgram() {
    if (ended_) return;
    ended_ = true;
    if (main_ != 0) ShowWindow(Hwnd(main_), SW_HIDE);
    PostQuitMessage(0);
}

}  // namespace halvory::win32
