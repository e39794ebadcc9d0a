// Our headers come before windows.h, whose macros (MB_OK, LB_ADDSTRING, WM_SETREDRAW, ...)
// would otherwise rewrite the names they declare. Below windows.h this file uses the system's
// own names for the system's constants; the values are the same (checked where ours are used).
#include "platform/win32/win32_toolkit.h"

#include "platform/form_handler_call.h"
#include "platform/win32/icon_resource.h"
#include "platform/win32/input_dialog.h"
#include "platform/win32/message_box.h"
#include "platform/win32/wide_names.h"
#include "window/form_design.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace halvory::win32 {

namespace {

constexpr char kFormClass[] = "HalvoryForm1";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
WindowHandle Handle(const void* native) { return reinterpret_cast<WindowHandle>(native); }

UINT MenuId(MenuCommand command) { return command == MenuCommand::mnuFindFiles ? 1 : 2; }

Win32Toolkit* ToolkitOf(HWND window) {
    return reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The program's icon at the size the system shows in the given place, drawn from the nearest of
// the icon's images; Windows' generic one in a program built without the icon.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    const auto icon = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(HALVORY_ICON_RESOURCE), IMAGE_ICON,
                   GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
    return icon != nullptr ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

// What the font measures on the screen, in pixels.
FontUnits UnitsOf(HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return {metrics.tmAveCharWidth, metrics.tmHeight};
}

// Windows' own message font, 9 pt Segoe UI, at the display's resolution: the font the form's
// design size is for. (Where the face is missing, as under Wine, the system's stand-in for it.)
FontUnits StandardUnits(int dpi) {
    LOGFONTA standard{};
    standard.lfHeight = -MulDiv(9, dpi, 72);
    standard.lfWeight = FW_NORMAL;
    standard.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(standard.lfFaceName, "Segoe UI", LF_FACESIZE);
    const HFONT font = CreateFontIndirectA(&standard);
    const FontUnits units = UnitsOf(font);
    DeleteObject(font);
    return units;
}

}  // namespace

// The form's window procedure: it turns messages into calls of the form's handlers.
struct WindowProcedures {
    static LRESULT CALLBACK Form(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {  // the toolkit comes with the window's creation
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        Win32Toolkit* toolkit = ToolkitOf(window);
        if (toolkit == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        FormEvents* const form = toolkit->form_;
        switch (message) {
            case WM_COMMAND:
                if (HIWORD(wParam) == 0 && lParam == 0) {  // from the menu
                    if (LOWORD(wParam) == MenuId(MenuCommand::mnuFindFiles)) {
                        toolkit->Dispatch([form] { form->mnuFindFiles_Click(); });
                    } else if (LOWORD(wParam) == MenuId(MenuCommand::mnuFolderInfo)) {
                        toolkit->Dispatch([form] { form->mnuFolderInfo_Click(); });
                    }
                    // However the command ended (a prompt cancelled, a failure, a stop).
                    if (!toolkit->ended_) toolkit->ShowRunsEnd();
                    return 0;
                }
                if (lParam == toolkit->list_ && HIWORD(wParam) == LBN_DBLCLK) {
                    toolkit->results_.DoubleClicked();
                }
                break;
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                if (toolkit->list_ == 0 || item->hwndItem != Hwnd(toolkit->list_)) break;
                toolkit->results_.DrawRow(item);
                return TRUE;
            }
            case WM_DELETEITEM:
                // An owner-drawn list tells of every row it removes, each of a clear's; its
                // rows hold nothing of ours to free.
                return TRUE;
            case WM_SIZE:
                toolkit->DockStrip();
                if (toolkit->loaded_) toolkit->Dispatch([form] { form->Form_Resize(); });
                return 0;
            case WM_CLOSE: {
                int cancel = 0;
                toolkit->Dispatch([form, &cancel] { form->Form_Unload(cancel); });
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
};

Win32Toolkit::~Win32Toolkit() {
    if (main_ != 0) DestroyWindow(Hwnd(main_));
    if (font_ != 0) DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
}

template <typename Handler>
void Win32Toolkit::Dispatch(Handler&& handler) {
    if (ended_ || form_ == nullptr) return;
    // A failure is the form's to tell; a ProgramEnded has unwound the run that the handler
    // started, and the program ends at the main loop.
    CallFormHandler(*form_, std::forward<Handler>(handler));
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

    // The process is dpi aware (its manifest says so): sizes given at 96 dpi are scaled here.
    const HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_ = Handle(CreateFontIndirectA(&metrics.lfMessageFont));
    const FontUnits units = UnitsOf(reinterpret_cast<HFONT>(font_));
    // At least one whole line of the strip's font: a font larger than the design's strip
    // would lose the bottoms of g and p.
    stripHeight_ = std::max(MulDiv(kStripHeight96, dpi_, 96), units.lineHeight);

    // Grown with the font within the work area less the window's frame and menu bar, in the
    // design's 96-dpi pixels and scaled back.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kFormStyle, TRUE, 0);
    const ClientSize room{
        MulDiv(work.right - work.left - (frame.right - frame.left), 96, dpi_),
        MulDiv(work.bottom - work.top - (frame.bottom - frame.top), 96, dpi_)};
    const ClientSize first = FirstClientSize(units, StandardUnits(dpi_), room);
    const int clientWidth = MulDiv(first.width, dpi_, 96);
    const int clientHeight = MulDiv(first.height, dpi_, 96);

    CreateForm(clientWidth, clientHeight);
    CreateList(clientWidth, clientHeight);
    strip_.Create(main_, font_);
    DockStrip();
}

void Win32Toolkit::CreateForm(int clientWidth, int clientHeight) {
    // Two top-level commands and no submenus: choosing one, or its mnemonic, runs it.
    const HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, MenuId(MenuCommand::mnuFindFiles), kFindFilesCaption);
    AppendMenuA(menu, MF_STRING, MenuId(MenuCommand::mnuFolderInfo), kFolderInfoCaption);
    menu_ = Handle(menu);

    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, kFormStyle, TRUE, 0);
    const HWND window = CreateWindowExA(0, kFormClass, kFormCaption, kFormStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, outer.right - outer.left,
                                        outer.bottom - outer.top, nullptr, menu,
                                        GetModuleHandleA(nullptr), this);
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
}

void Win32Toolkit::CreateList(int clientWidth, int clientHeight) {
    // Not sorted (no LBS_SORT), any height (not whole lines), no horizontal extent; an
    // extended selection, and notifications (a double-click) to the window. Its rows are drawn
    // by the window (ResultList::DrawRow), and it keeps their strings, which LB_GETTEXT and
    // assistive technology read.
    const HWND list = CreateWindowExA(
        WS_EX_CLIENTEDGE, "LISTBOX", "Results",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
            LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
        0, 0, clientWidth, clientHeight - stripHeight_, Hwnd(main_), nullptr,
        GetModuleHandleA(nullptr), nullptr);
    list_ = Handle(list);
    ::SendMessageA(list, WM_SETFONT, static_cast<WPARAM>(font_), FALSE);
    results_.Attach(list_, main_);
    listRepaint_.Attach(list_);
}

int Win32Toolkit::Run(FormEvents& form) {
    CreateWindows();
    form_ = &form;
    LoadFailure failure;
    if (!LoadForm([&form] { form.Form_Load(); }, failure)) {
        // There is no form to go on with. The window goes first, unseen, and with it any quit
        // message the load left, which would end the box's own loop at once.
        ended_ = true;
        if (main_ != 0) DestroyWindow(Hwnd(main_));
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        const std::string text = std::string(kLoadFailedPrefix) + failure.reason;
        ShowMessageBox(0, text, kFormCaption, MB_OK | MB_ICONERROR);
        return 1;
    }
    loaded_ = true;
    // The first show lays the list out, as every later change of size does.
    Dispatch([&form] { form.Form_Resize(); });
    if (!ended_) {
        ShowWindow(Hwnd(main_), SW_SHOW);
        // A window manager (under Wine) may place a window where it likes when it first
        // appears; the form's own placement holds.
        if (placed_) MoveForm(placedLeft_, placedTop_);
        UpdateWindow(Hwnd(main_));
        SetFocus(Hwnd(list_));
    }

    MSG message;
    while (!ended_ && GetMessageA(&message, nullptr, 0, 0) > 0) DeliverMessage(&message);
    if (main_ != 0) DestroyWindow(Hwnd(main_));
    // The loop may end on ended_ with the end's WM_QUIT still queued: a later modal or main
    // loop of this thread would take it as its own.
    PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return 0;
}

void Win32Toolkit::DeliverMessage(const void* pending) {
    const MSG& message = *static_cast<const MSG*>(pending);
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        (message.hwnd == Hwnd(main_) || IsChild(Hwnd(main_), message.hwnd))) {
        const int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) |
                          (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                          (GetKeyState(VK_MENU) < 0 ? 4 : 0);
        const int key = static_cast<int>(message.wParam);
        FormEvents* const form = form_;
        Dispatch([form, key, shift] { form->Form_KeyDown(key, shift); });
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
        DeliverMessage(&message);
    }
    if (ended_) throw ProgramEnded{};
}

void Win32Toolkit::StripClear() { strip_.Clear(); }

void Win32Toolkit::StripPrint(std::string_view line) { strip_.Print(line); }

void Win32Toolkit::ListClear() {
    ::SendMessageA(Hwnd(list_), LB_RESETCONTENT, 0, 0);
    // The old rows do not stay on the screen while a run finds nothing.
    listRepaint_.Flush();
}

// A menu command's own menu loop has ended before the command runs: the list takes the focus.
// It is called at the end of every run.
void Win32Toolkit::FocusResults() {
    ShowRunsEnd();
    SetFocus(Hwnd(list_));
}

void Win32Toolkit::ShowRunsEnd() {
    listRepaint_.Flush();
    strip_.Flush();
}

std::int64_t Win32Toolkit::ListCount() {
    return ::SendMessageA(Hwnd(list_), LB_GETCOUNT, 0, 0);
}

LRESULT Win32Toolkit::SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) {
    static_assert(LB_ADDSTRING == 0x0180);
    if (window == list_) {
        LRESULT taken = 0;
        if (listRepaint_.Take(msg, wParam, taken)) return taken;
        if (msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_DELETESTRING) {
            listRepaint_.Before();
        }
    }
    if (msg == LB_ADDSTRING && window == list_) {
        // Converted here rather than by user32 from the code page, which has no form for half
        // a surrogate pair: the line is listed, and read back by the commands, with the very
        // units the search gave.
        const std::wstring line = Wide(reinterpret_cast<const char*>(lParam));
        return ::SendMessageW(Hwnd(window), msg, wParam, reinterpret_cast<LPARAM>(line.c_str()));
    }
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
