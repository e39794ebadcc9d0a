// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/result_list.h"

#include "platform/win32/list_box_rows.h"
#include "platform/win32/wide_names.h"
#include "results/list_selection.h"
#include "results/result_commands.h"
#include "results/result_menu.h"
#include "results/text_elision.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::win32 {

namespace {

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

ResultList* ResultListOf(HWND list) {
    return reinterpret_cast<ResultList*>(GetWindowLongPtrW(list, GWLP_USERDATA));
}

bool Held(int key) { return GetKeyState(key) < 0; }

bool IsMoveKey(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
           key == VK_HOME || key == VK_END;
}

results::MoveKey MoveKeyOf(WPARAM key) {
    switch (key) {
        case VK_UP: return results::MoveKey::Up;
        case VK_DOWN: return results::MoveKey::Down;
        case VK_PRIOR: return results::MoveKey::PageUp;
        case VK_NEXT: return results::MoveKey::PageDown;
        case VK_HOME: return results::MoveKey::Home;
        default: return results::MoveKey::End;
    }
}

// A menu item's id: its command, counted from 1, as 0 is TrackPopupMenu's "nothing chosen".
UINT MenuId(results::ResultCommand command) { return static_cast<UINT>(command) + 1; }

std::wstring MenuText(const results::ResultMenuItem& item) {
    std::wstring text = Wide(item.caption);
    if (!item.shortcut.empty()) text += L'\t' + Wide(item.shortcut);
    return text;
}

}  // namespace

struct ResultList::Procedure {
    // No exception may leave a window procedure: user32's frames are below it. A command
    // that runs out of memory (a copy of millions of lines) says so and is not done.
    static LRESULT CALLBACK List(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        ResultList& self = *ResultListOf(window);
        try {
            LRESULT result = 0;
            if (self.tip_.Filter(message, wParam, lParam, result)) return result;
            if (Take(self, message, wParam, lParam)) return 0;
        } catch (const std::bad_alloc&) {
            self.actions_.Tell("There is not enough memory for this command.");
            return 0;
        } catch (...) {
            self.actions_.Tell("This command could not be carried out.");
            return 0;
        }
        const auto previous = reinterpret_cast<WNDPROC>(self.listProcedure_);
        if (message == WM_NCDESTROY) self.list_ = 0;
        const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        // An owner-drawn list box keeps its row height through a change of font.
        if (message == WM_SETFONT) self.SetRowHeightFromFont();
        return result;
    }

    // Whether the message was a command of ours, not to be handled by the list box.
    static bool Take(ResultList& self, UINT message, WPARAM wParam, LPARAM lParam) {
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        switch (message) {
            case WM_KEYDOWN: return self.OnKeyDown(wParam);
            case WM_SYSKEYDOWN:
                if (wParam != VK_F10 || !Held(VK_SHIFT)) return false;
                self.OpenMenu(0, 0, true);
                return true;
            case WM_KEYUP:
                // The default handling would open the menu a second time on the Menu key's
                // release. (F10's release does nothing once its press was taken here.)
                return wParam == VK_APPS;
            case WM_CHAR:
                // Ctrl+A, Ctrl+C, Ctrl+Space and Enter are commands here, not the start of a
                // row's text.
                return wParam == 0x01 || wParam == 0x03 || wParam == L'\r' ||
                       (wParam == L' ' && Held(VK_CONTROL));
            case WM_LBUTTONDOWN:
                self.fresh_ = false;
                if (wParam & MK_SHIFT) self.AnchorAtCurrentRow();
                return false;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                self.fresh_ = false;
                return self.OnRightButton(message == WM_RBUTTONDOWN, x, y);
            case LB_RESETCONTENT:
                self.fresh_ = true;
                return false;
            case WM_CONTEXTMENU: {
                // From the mouse, only over a row; from the keyboard, the point is -1, -1.
                POINT where{x, y};
                ScreenToClient(Hwnd(self.list_), &where);
                const bool fromKeyboard = lParam == -1;
                if (fromKeyboard || RowAt(self.list_, where.x, where.y) >= 0) {
                    self.OpenMenu(x, y, fromKeyboard);
                }
                return true;
            }
        }
        return false;
    }
};

void ResultList::Attach(WindowHandle list, WindowHandle owner) {
    list_ = list;
    owner_ = owner;
    actions_.SetOwner(owner);
    SetWindowLongPtrW(Hwnd(list), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A procedure of the wide kind, so that a line added as UTF-16 reaches the list box as it
    // is: through a narrow one, user32 would convert it to the code page and back, and half a
    // surrogate pair would not survive.
    listProcedure_ = SetWindowLongPtrW(Hwnd(list), GWLP_WNDPROC,
                                       reinterpret_cast<LONG_PTR>(&Procedure::List));
    tip_.Attach(list);
    SetRowHeightFromFont();
}

void ResultList::SetRowHeightFromFont() {
    // The standard list box's measure: the height of the alphabet in the font.
    const HWND list = Hwnd(list_);
    const HDC dc = GetDC(list);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE extent{};
    GetTextExtentPoint32W(dc, kAlphabet, static_cast<int>(std::size(kAlphabet)) - 1, &extent);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    if (extent.cy > 0) SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(extent.cy, 0));
}

void ResultList::DrawRow(const void* drawItem) const {
    const auto& item = *static_cast<const DRAWITEMSTRUCT*>(drawItem);
    const HDC dc = item.hDC;
    RECT rect = item.rcItem;
    // The current row is framed whenever the list has the focus, even where the keyboard
    // cues are hidden (ODS_NOFOCUSRECT): a keyboard user must see the row Enter, Ctrl+Space
    // and the menu act on.
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    if (item.itemID == static_cast<UINT>(-1)) {
        // An empty list with the focus: its frame alone, toggled as the list box asks.
        if (item.itemAction & ODA_FOCUS) DrawFocusRect(dc, &rect);
        return;
    }
    // The whole row is drawn for every action, the focus change included: nothing depends on
    // what was drawn before.
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const int textColour = selected                            ? COLOR_HIGHLIGHTTEXT
                           : (item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                               : COLOR_WINDOWTEXT;
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF oldText = SetTextColor(dc, GetSysColor(textColour));

    const std::wstring line = RowText(list_, static_cast<int>(item.itemID));
    const int room = rect.right - rect.left - 2 * kRowTextMargin;
    const auto width = [dc](const std::wstring& text) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    std::wstring shown;
    if (width(line) > room) {
        shown = Wide(results::ElidedRow(Utf8(line), room, [&width](std::string_view text) {
            return width(Wide(text));
        }));
    }
    const std::wstring& text = shown.empty() ? line : shown;
    ExtTextOutW(dc, rect.left + kRowTextMargin, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect,
                text.data(), static_cast<UINT>(text.size()), nullptr);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    if (focused) DrawFocusRect(dc, &rect);
}

bool ResultList::OnKeyDown(std::uintptr_t key) {
    if (Held(VK_CONTROL) && !Held(VK_MENU) && (key == 'A' || key == 'C')) {
        key == 'A' ? SelectAll() : CopySelection();
        return true;
    }
    if (key == VK_RETURN) {
        OpenCurrent();
        return true;
    }
    if (key == VK_APPS) {
        OpenMenu(0, 0, true);
        return true;
    }
    // Ctrl with the arrows, Page Up, Page Down, Home and End moves the current row alone, and
    // Ctrl+Space selects or unselects it, as in Windows' extended-selection list box (Wine's
    // moves the selection along).
    if (Held(VK_CONTROL) && !Held(VK_SHIFT) && !Held(VK_MENU)) {
        if (key == VK_SPACE) return ToggleCurrent();
        if (IsMoveKey(key)) {
            fresh_ = false;
            return MoveCurrent(key);
        }
    }
    if (!IsMoveKey(key)) return false;
    // The list box puts its caret on the first row of a new list, from where Down would go
    // to the second, and a run has scrolled the list to its end: until a row is chosen, a
    // plain Down selects the first result and Up the last, brought into view. (Shift extends
    // from the caret's row, as the list box does.)
    const bool fresh = fresh_;
    fresh_ = false;
    if (fresh && !Held(VK_CONTROL) && !Held(VK_SHIFT) && (key == VK_UP || key == VK_DOWN) &&
        SelectFirstChoice(key == VK_DOWN)) {
        return true;
    }
    if (Held(VK_SHIFT)) AnchorAtCurrentRow();
    return false;
}

bool ResultList::MoveCurrent(std::uintptr_t key) {
    const HWND list = Hwnd(list_);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count <= 0) return true;
    RECT client;
    GetClientRect(list, &client);
    const LRESULT height = std::max<LRESULT>(1, SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const results::ListView view{count, SendMessageW(list, LB_GETTOPINDEX, 0, 0),
                                 std::max<LRESULT>(1, client.bottom / height)};
    const std::int64_t row = results::MoveTarget(MoveKeyOf(key), std::max(0, CurrentRow(list_)), view);
    SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
    return true;
}

bool ResultList::ToggleCurrent() {
    const int row = CurrentRow(list_);
    if (row < 0) return true;
    fresh_ = false;
    const HWND list = Hwnd(list_);
    const bool selected = SendMessageW(list, LB_GETSEL, row, 0) > 0;
    SendMessageW(list, LB_SETSEL, selected ? FALSE : TRUE, row);
    SendMessageW(list, LB_SETANCHORINDEX, row, 0);
    SendMessageW(list, LB_SETCARETINDEX, row, FALSE);
    return true;
}

bool ResultList::SelectFirstChoice(bool first) {
    const HWND list = Hwnd(list_);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count <= 0 || SendMessageW(list, LB_GETSELCOUNT, 0, 0) != 0) return false;
    const std::int64_t row =
        results::MoveTarget(first ? results::MoveKey::Down : results::MoveKey::Up, -1,
                            {count, SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1});
    SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(row));
    SendMessageW(list, LB_SETANCHORINDEX, static_cast<WPARAM>(row), 0);
    SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);  // scrolled until it shows whole
    return true;
}

bool ResultList::OnRightButton(bool down, int clientX, int clientY) {
    if (down) {
        SetFocus(Hwnd(list_));
        SelectForContextMenu(clientX, clientY);
    } else if (RowAt(list_, clientX, clientY) >= 0) {
        // Shown on the release rather than through WM_CONTEXTMENU, which the default
        // handling of the release would send as well.
        POINT where{clientX, clientY};
        ClientToScreen(Hwnd(list_), &where);
        OpenMenu(where.x, where.y, false);
    }
    return true;
}

void ResultList::DoubleClicked() {
    // A double-click below the last row is no double-click on a row.
    const DWORD position = GetMessagePos();
    POINT where{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(Hwnd(list_), &where);
    if (RowAt(list_, where.x, where.y) >= 0) OpenCurrent();
}

std::string ResultList::Line(int row) const { return Utf8(RowText(list_, row)); }

std::vector<int> ResultList::SelectedRows() const {
    const LRESULT count = SendMessageW(Hwnd(list_), LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return {};
    std::vector<int> rows(static_cast<size_t>(count));
    const LRESULT got = SendMessageW(Hwnd(list_), LB_GETSELITEMS, rows.size(),
                                     reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return rows;
}

void ResultList::AnchorAtCurrentRow() {
    // Windows starts a filled list with its anchor on the first row, Wine with none, so that a
    // first Shift+Down there would select nothing.
    const int row = CurrentRow(list_);
    if (row >= 0 && SendMessageW(Hwnd(list_), LB_GETSELCOUNT, 0, 0) == 0) {
        SendMessageW(Hwnd(list_), LB_SETANCHORINDEX, row, 0);
    }
}

void ResultList::SelectAll() {
    const LRESULT count = SendMessageW(Hwnd(list_), LB_GETCOUNT, 0, 0);
    if (count > 0) SendMessageW(Hwnd(list_), LB_SELITEMRANGEEX, 0, count - 1);
}

std::vector<std::string> ResultList::SelectedLines() const {
    std::vector<std::string> lines;
    for (int row : SelectedRows()) lines.push_back(Line(row));
    return lines;
}

void ResultList::CopySelection() {
    const std::vector<std::string> lines = SelectedLines();
    if (!lines.empty()) actions_.Copy(std::vector<std::string_view>(lines.begin(), lines.end()));
}

void ResultList::OpenCurrent() {
    const int row = CurrentRow(list_);
    if (row >= 0) results::OpenResult(Line(row), actions_);
}

void ResultList::SelectForContextMenu(int clientX, int clientY) {
    const int row = RowAt(list_, clientX, clientY);
    if (row < 0) return;
    const HWND list = Hwnd(list_);
    if (SendMessageW(list, LB_GETSEL, row, 0) <= 0) {
        SendMessageW(list, LB_SETSEL, FALSE, -1);
        SendMessageW(list, LB_SETSEL, TRUE, row);
        SendMessageW(list, LB_SETANCHORINDEX, row, 0);
    }
    SendMessageW(list, LB_SETCARETINDEX, row, FALSE);
}

int ResultList::RowForMenu() {
    const int current = CurrentRow(list_);
    if (current >= 0) {
        // Brought into view, so that the menu opens below the row it acts on.
        SendMessageW(Hwnd(list_), LB_SETCARETINDEX, current, FALSE);
        return current;
    }
    if (SendMessageW(Hwnd(list_), LB_GETCOUNT, 0, 0) <= 0) return -1;
    const int top = static_cast<int>(SendMessageW(Hwnd(list_), LB_GETTOPINDEX, 0, 0));
    SendMessageW(Hwnd(list_), LB_SETCARETINDEX, top, FALSE);
    return CurrentRow(list_);
}

void ResultList::OpenMenu(int screenX, int screenY, bool fromKeyboard) {
    const int row = fromKeyboard ? RowForMenu() : CurrentRow(list_);
    if (row < 0) return;
    const HWND list = Hwnd(list_);
    if (fromKeyboard) {
        // Below the row where it is in view, else at the list's top left.
        RECT rowRect{};
        RECT client;
        GetClientRect(list, &client);
        POINT where{0, 0};
        if (SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect)) !=
                LB_ERR &&
            rowRect.bottom > 0 && rowRect.top < client.bottom) {
            where = {rowRect.left + GetSystemMetrics(SM_CXSMICON), rowRect.bottom};
        }
        ClientToScreen(list, &where);
        screenX = where.x;
        screenY = where.y;
    }
    const results::ResultMenuContext context{!SelectedRows().empty(), false, true};
    const HMENU menu = CreatePopupMenu();
    for (const results::ResultMenuItem& item : results::ResultMenu(context)) {
        if (item.separated) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), MenuId(item.command),
                    MenuText(item).c_str());
        if (item.isDefault) SetMenuDefaultItem(menu, MenuId(item.command), FALSE);
    }
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screenX, screenY, 0, list,
        nullptr));
    DestroyMenu(menu);
    if (chosen != 0) Carry(static_cast<results::ResultCommand>(chosen - 1));
}

void ResultList::Carry(results::ResultCommand command) {
    switch (command) {
        case results::ResultCommand::Open: OpenCurrent(); break;
        case results::ResultCommand::OpenContainingFolder:
        {
            const std::vector<std::string> lines = SelectedLines();
            const int row = CurrentRow(list_);
            const std::string current = row >= 0 ? Line(row) : std::string();
            results::ShowSelectionInFolders(
                std::vector<std::string_view>(lines.begin(), lines.end()),
                row >= 0 ? std::optional<std::string_view>(current) : std::nullopt, actions_);
            break;
        }
        case results::ResultCommand::Copy: CopySelection(); break;
        case results::ResultCommand::CopyNativePaths: break;  // not offered on Windows
        case results::ResultCommand::OpenWith:
            if (const int row = CurrentRow(list_); row >= 0) {
                results::OpenResultWith(Line(row), actions_);
            }
            break;
    }
}

}  // namespace halvory::win32
