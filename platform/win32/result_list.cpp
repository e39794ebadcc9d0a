// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/result_list.h"

#include "results/result_target.h"
#include "platform/win32/shell_actions.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace halvory::win32 {

namespace {

enum MenuItem : UINT { kOpen = 1, kOpenContainingFolder, kCopy };
constexpr UINT_PTR kTipTool = 1;

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

ResultList* ResultListOf(HWND list) {
    return reinterpret_cast<ResultList*>(GetWindowLongPtrA(list, GWLP_USERDATA));
}

bool Held(int key) { return GetKeyState(key) < 0; }

bool IsMoveKey(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
           key == VK_HOME || key == VK_END;
}

// The lines travel in UTF-8, the program's active code page.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

bool Exists(const std::wstring& path) {
    // A drive path as long as MAX_PATH or longer is asked in its extended form.
    const std::wstring asked = path.size() >= MAX_PATH ? L"\\\\?\\" + path : path;
    return GetFileAttributesW(asked.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring Quoted(const std::wstring& path) { return L"\u201C" + path + L"\u201D"; }

// Puts the text on the clipboard, owned by the window. Another program may hold the clipboard
// open for a moment; a few short tries, then the copy is given up rather than the window held.
bool PutOnClipboard(HWND owner, const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    void* target = GlobalLock(memory);
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) {
            EmptyClipboard();
            const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            CloseClipboard();
            if (!placed) GlobalFree(memory);
            return placed;
        }
        Sleep(10);
    }
    GlobalFree(memory);
    return false;
}

}  // namespace

struct ResultList::Procedure {
    // No exception may leave a window procedure: user32's frames are below it. A command
    // that runs out of memory (a copy of millions of lines) says so and is not done.
    static LRESULT CALLBACK List(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        try {
            return Handle(window, message, wParam, lParam);
        } catch (const std::bad_alloc&) {
            ResultListOf(window)->Problem(L"There is not enough memory for this command.");
        } catch (...) {
            ResultListOf(window)->Problem(L"This command could not be carried out.");
        }
        return 0;
    }

    static LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        ResultList& self = *ResultListOf(window);
        const auto previous = reinterpret_cast<WNDPROC>(self.listProcedure_);
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
            self.RelayToTip(message, wParam, lParam);
        }
        switch (message) {
            case WM_KEYDOWN:
                if (Held(VK_CONTROL) && !Held(VK_MENU)) {
                    if (wParam == 'A') {
                        self.SelectAll();
                        return 0;
                    }
                    if (wParam == 'C') {
                        self.CopySelection();
                        return 0;
                    }
                }
                if (wParam == VK_RETURN) {
                    self.OpenCurrent();
                    return 0;
                }
                if (Held(VK_SHIFT) && IsMoveKey(wParam)) self.AnchorAtCurrentRow();
                if (wParam == VK_APPS) {
                    self.ShowContextMenu(0, 0, true);
                    return 0;
                }
                break;
            case WM_SYSKEYDOWN:
                if (wParam == VK_F10 && Held(VK_SHIFT)) {
                    self.ShowContextMenu(0, 0, true);
                    return 0;
                }
                break;
            case WM_KEYUP:
                // The default handling would open the menu a second time on the Menu key's
                // release. (F10's release does nothing once its press was taken here.)
                if (wParam == VK_APPS) return 0;
                break;
            case WM_CHAR:
                // Ctrl+A, Ctrl+C and Enter are commands here, not the start of a row's text.
                if (wParam == 0x01 || wParam == 0x03 || wParam == L'\r') return 0;
                break;
            case WM_LBUTTONDOWN:
                if (wParam & MK_SHIFT) self.AnchorAtCurrentRow();
                break;
            case WM_RBUTTONDOWN:
                SetFocus(window);
                self.SelectForContextMenu(static_cast<short>(LOWORD(lParam)),
                                          static_cast<short>(HIWORD(lParam)));
                return 0;
            case WM_RBUTTONUP: {
                // Shown here rather than through WM_CONTEXTMENU, which the default handling
                // of this release would send as well.
                const int x = static_cast<short>(LOWORD(lParam));
                const int y = static_cast<short>(HIWORD(lParam));
                if (self.RowAt(x, y) >= 0) {
                    POINT where{x, y};
                    ClientToScreen(window, &where);
                    self.ShowContextMenu(where.x, where.y, false);
                }
                return 0;
            }
            case WM_CONTEXTMENU: {
                const int x = static_cast<short>(LOWORD(lParam));
                const int y = static_cast<short>(HIWORD(lParam));
                self.ShowContextMenu(x, y, lParam == -1);
                return 0;
            }
            case WM_MOUSEMOVE:
                self.PointAt(static_cast<short>(LOWORD(lParam)),
                             static_cast<short>(HIWORD(lParam)));
                break;
            case WM_VSCROLL:
            case WM_MOUSEWHEEL:
            case LB_RESETCONTENT:
                // The row under the pointer changes under it.
                self.HideTip();
                break;
            case WM_NOTIFY: {
                const auto* header = reinterpret_cast<const NMHDR*>(lParam);
                if (header->hwndFrom == Hwnd(self.tip_) && header->code == TTN_SHOW) {
                    return self.PlaceTipOverRow() ? TRUE : FALSE;
                }
                break;
            }
            case WM_NCDESTROY:
                self.list_ = 0;
                self.tip_ = 0;
                break;
        }
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
};

void ResultList::Attach(WindowHandle list, WindowHandle owner) {
    list_ = list;
    owner_ = owner;
    SetWindowLongPtrA(Hwnd(list), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    listProcedure_ = SetWindowLongPtrA(Hwnd(list), GWLP_WNDPROC,
                                       reinterpret_cast<LONG_PTR>(&Procedure::List));
    CreateTip();
}

void ResultList::CreateTip() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(list_),
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tip == nullptr) return;  // the list works as well without
    tip_ = reinterpret_cast<WindowHandle>(tip);
    // One tool, the row under the pointer: its rectangle and text follow the pointer. The
    // list's mouse messages are relayed to it from here rather than by a subclass of its own,
    // which would stand between the lister's LB_ADDSTRING and the list box.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRANSPARENT;
    tool.hwnd = Hwnd(list_);
    tool.uId = kTipTool;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip, WM_SETFONT, SendMessageW(Hwnd(list_), WM_GETFONT, 0, 0), FALSE);
}

void ResultList::RelayToTip(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (tip_ == 0) return;
    MSG relayed{};
    relayed.hwnd = Hwnd(list_);
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(GetMessageTime());
    SendMessageW(Hwnd(tip_), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void ResultList::PointAt(int clientX, int clientY) {
    if (tip_ == 0) return;
    const int row = RowAt(clientX, clientY);
    if (row == tipRow_) return;
    tipRow_ = row;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Hwnd(list_);
    tool.uId = kTipTool;
    if (row >= 0) {
        SendMessageA(Hwnd(list_), LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&tool.rect));
    }
    SendMessageW(Hwnd(tip_), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    // Only a row cut at the list's right edge has a tip: its whole line.
    const std::wstring text = row >= 0 && IsCut(row) ? Wide(Line(row)) : std::wstring();
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Hwnd(tip_), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ResultList::HideTip() {
    if (tip_ == 0 || tipRow_ < 0) return;
    SendMessageW(Hwnd(tip_), TTM_POP, 0, 0);
    tipRow_ = -1;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Hwnd(list_);
    tool.uId = kTipTool;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(Hwnd(tip_), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool ResultList::IsCut(int row) const {
    const HWND list = Hwnd(list_);
    const std::wstring text = Wide(Line(row));
    RECT rowRect{};
    SendMessageA(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect));
    const HDC dc = GetDC(list);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0));
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    // The list box leaves a margin of a couple of pixels before the text.
    return extent.cx + 2 > rowRect.right - rowRect.left;
}

bool ResultList::PlaceTipOverRow() {
    if (tipRow_ < 0) return false;
    // Over the row's own text, as if the row went on past the list's edge.
    RECT place{};
    SendMessageA(Hwnd(list_), LB_GETITEMRECT, tipRow_, reinterpret_cast<LPARAM>(&place));
    MapWindowPoints(Hwnd(list_), nullptr, reinterpret_cast<POINT*>(&place), 2);
    SendMessageW(Hwnd(tip_), TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&place));
    SetWindowPos(Hwnd(tip_), nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void ResultList::Notified(unsigned code) {
    if (code != LBN_DBLCLK) return;
    // A double-click below the last row is no double-click on a row.
    const DWORD position = GetMessagePos();
    POINT where{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(Hwnd(list_), &where);
    if (RowAt(where.x, where.y) >= 0) OpenCurrent();
}

int ResultList::RowAt(int clientX, int clientY) const {
    RECT client;
    GetClientRect(Hwnd(list_), &client);
    if (clientX < 0 || clientY < 0 || clientX >= client.right || clientY >= client.bottom) {
        return -1;
    }
    const LRESULT hit =
        SendMessageA(Hwnd(list_), LB_ITEMFROMPOINT, 0, MAKELPARAM(clientX, clientY));
    if (HIWORD(hit) != 0) return -1;  // outside every row
    // The reply holds the row in 16 bits; the row's rectangle tells beyond that.
    const LRESULT top = SendMessageA(Hwnd(list_), LB_GETTOPINDEX, 0, 0);
    const LRESULT height = SendMessageA(Hwnd(list_), LB_GETITEMHEIGHT, 0, 0);
    if (height <= 0) return -1;
    const LRESULT row = top + clientY / height;
    return row < SendMessageA(Hwnd(list_), LB_GETCOUNT, 0, 0) ? static_cast<int>(row) : -1;
}

int ResultList::CurrentRow() const {
    const LRESULT count = SendMessageA(Hwnd(list_), LB_GETCOUNT, 0, 0);
    const LRESULT caret = SendMessageA(Hwnd(list_), LB_GETCARETINDEX, 0, 0);
    return count > 0 && caret >= 0 && caret < count ? static_cast<int>(caret) : -1;
}

std::string ResultList::Line(int row) const {
    const LRESULT length = SendMessageA(Hwnd(list_), LB_GETTEXTLEN, row, 0);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied =
        SendMessageA(Hwnd(list_), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void ResultList::AnchorAtCurrentRow() {
    // Windows starts a filled list with its anchor on the first row, Wine with none, so that a
    // first Shift+Down there would select nothing.
    const HWND list = Hwnd(list_);
    const int row = CurrentRow();
    if (row >= 0 && SendMessageA(list, LB_GETSELCOUNT, 0, 0) == 0) {
        SendMessageA(list, LB_SETANCHORINDEX, row, 0);
    }
}

void ResultList::SelectAll() {
    const LRESULT count = SendMessageA(Hwnd(list_), LB_GETCOUNT, 0, 0);
    if (count > 0) SendMessageA(Hwnd(list_), LB_SELITEMRANGEEX, 0, count - 1);
}

void ResultList::CopySelection() {
    const LRESULT count = SendMessageA(Hwnd(list_), LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return;
    std::vector<int> rows(static_cast<size_t>(count));
    const LRESULT got = SendMessageA(Hwnd(list_), LB_GETSELITEMS, rows.size(),
                                     reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(got > 0 ? static_cast<size_t>(got) : 0);
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += Line(rows[i]);
    }
    PutOnClipboard(Hwnd(list_), Wide(text));
}

void ResultList::OpenCurrent() {
    const int row = CurrentRow();
    if (row < 0) return;
    const std::wstring target = Wide(results::OpenTarget(Line(row)));
    if (!Exists(target)) {
        Problem(L"Cannot open " + Quoted(target) + L": it no longer exists.");
        return;
    }
    OpenPath(target);
}

void ResultList::OpenCurrentsFolder() {
    const int row = CurrentRow();
    if (row < 0) return;
    const std::string line = Line(row);
    const std::wstring target = Wide(results::OpenTarget(line));
    if (!Exists(target)) {
        Problem(L"Cannot show " + Quoted(target) + L": it no longer exists.");
        return;
    }
    const results::FolderAndItem place = results::ContainingFolder(line);
    if (place.item.empty() || place.folder.empty()) {  // a drive root: open the drive itself
        OpenPath(target);
        return;
    }
    if (!shell_.ShowItemInFolder(target)) OpenPath(Wide(place.folder));
}

void ResultList::OpenPath(const std::wstring& path) {
    const std::intptr_t result = shell_.OpenItem(owner_, path);
    if (result > 32) return;
    if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE) {
        Problem(L"Cannot open " + Quoted(path) + L": no application is set to open it.");
    } else {
        Problem(L"Cannot open " + Quoted(path) + L".");
    }
}

void ResultList::Problem(const std::wstring& text) {
    MessageBoxW(Hwnd(owner_), text.c_str(), L"Halvory", MB_OK | MB_ICONWARNING);
}

void ResultList::SelectForContextMenu(int clientX, int clientY) {
    const int row = RowAt(clientX, clientY);
    if (row < 0) return;
    const HWND list = Hwnd(list_);
    if (SendMessageA(list, LB_GETSEL, row, 0) <= 0) {
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        SendMessageA(list, LB_SETSEL, TRUE, row);
        SendMessageA(list, LB_SETANCHORINDEX, row, 0);
    }
    SendMessageA(list, LB_SETCARETINDEX, row, FALSE);
}

void ResultList::ShowContextMenu(int screenX, int screenY, bool fromKeyboard) {
    const int row = CurrentRow();
    if (row < 0) return;
    const HWND list = Hwnd(list_);
    if (fromKeyboard) {
        // Below the current row where it is in view, else at the list's top left.
        RECT rowRect{};
        RECT client;
        GetClientRect(list, &client);
        POINT where{0, 0};
        if (SendMessageA(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect)) !=
                LB_ERR &&
            rowRect.bottom > 0 && rowRect.top < client.bottom) {
            where = {rowRect.left + GetSystemMetrics(SM_CXSMICON), rowRect.bottom};
        }
        ClientToScreen(list, &where);
        screenX = where.x;
        screenY = where.y;
    }
    const bool selection = SendMessageA(list, LB_GETSELCOUNT, 0, 0) > 0;
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kOpen, L"&Open");
    AppendMenuW(menu, MF_STRING, kOpenContainingFolder, L"Open Containing &Folder");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (selection ? 0 : MF_GRAYED), kCopy, L"&Copy");
    SetMenuDefaultItem(menu, kOpen, FALSE);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screenX, screenY, 0, list,
        nullptr));
    DestroyMenu(menu);
    switch (chosen) {
        case kOpen: OpenCurrent(); break;
        case kOpenContainingFolder: OpenCurrentsFolder(); break;
        case kCopy: CopySelection(); break;
    }
}

}  // namespace halvory::win32
