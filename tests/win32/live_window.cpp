/*
 * Drives a real toolkit window on its own thread while the test thread plays the user. The window
 * thread runs a bare form that publishes the window handles and logs key-downs. The test thread
 * sends input with SendInput and then sends a barrier key, whose arrival in that log shows that
 * the earlier input has been handled. Window handles and shell replies cross the threads as
 * atomics, the key log and the shell's records under mutexes. Gestures that open a menu or a box
 * skip the barrier, because a modal loop would keep it from the form; polling with a time limit
 * takes its place.
 */
#include "tests/win32/live_window.h"

#include "platform/win32/win32_toolkit.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace halvory::testing {

namespace {

// FormKeys leaves this key out of what a test sees, so a test can't use it as a key of its own.
constexpr WORD kBarrierKey = VK_F24;

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Lives on FindThreadWindow's stack during the enumeration; found stays null when no window
// matches.
struct ThreadWindowSearch {
    const char* className;
    HWND found = nullptr;
};

// FALSE ends the enumeration, so the first visible match is the one kept. The class name is
// compared exactly, case included.
BOOL CALLBACK FindVisibleOfClass(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<ThreadWindowSearch*>(context);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, search.className) == 0 && IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The length asked for first only sizes the buffer, with one unit more for the terminator; the
// count really copied then cuts it. "OK" takes a buffer of 3 units and is cut to 2. Children
// without text add no empty line.
BOOL CALLBACK CollectText(HWND window, LPARAM context) {
    auto& text = *reinterpret_cast<std::wstring*>(context);
    std::wstring own(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    own.resize(static_cast<size_t>(
        GetWindowTextW(window, own.data(), static_cast<int>(own.size()))));
    if (!own.empty()) {
        if (!text.empty()) text += L'\n';
        text += own;
    }
    return TRUE;
}

}  // namespace

// The toolkit that holds this shell runs on the window's thread and the test reads on its own, so
// the lists are touched only under the mutex.
std::intptr_t RecordingShell::OpenItem(WindowHandle, const std::wstring& path) {
    std::lock_guard lock(mutex_);
    opened_.push_back(path);
    return openReply;
}

bool RecordingShell::ShowItemInFolder(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    shown_.push_back(path);
    return showReply;
}

bool RecordingShell::ShowItemsInFolder(const std::wstring& folder,
                                       const std::vector<std::wstring>& paths) {
    std::lock_guard lock(mutex_);
    foldersShown_.push_back({folder, paths});
    return showReply;
}

// Gives a copy made under the lock, so the test can compare it while the window goes on recording.
std::vector<RecordingShell::FolderShown> RecordingShell::FoldersShown() const {
    std::lock_guard lock(mutex_);
    return foldersShown_;
}

long RecordingShell::OpenWithDialog(WindowHandle, const std::wstring& path) {
    std::lock_guard lock(mutex_);
    openedWith_.push_back(path);
    return openWithReply;
}

std::vector<std::wstring> RecordingShell::OpenedWith() const {
    std::lock_guard lock(mutex_);
    return openedWith_;
}

std::vector<std::wstring> RecordingShell::Opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

std::vector<std::wstring> RecordingShell::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

// The window's events: nothing to do but remember the key-downs, and the windows once loaded.
class LiveWindow::Form final : public FormEvents {
public:
    Form(LiveWindow& live, win32::Win32Toolkit& toolkit, std::string stripLine)
        : live_(live), toolkit_(toolkit), stripLine_(std::move(stripLine)) {}

    // The constructor waits for main_, so the strip's line is printed before main_ is set: the
    // test thread can't get at the window earlier.
    void Form_Load() override {
        if (!stripLine_.empty()) toolkit_.StripPrint(stripLine_);
        const HWND list = reinterpret_cast<HWND>(toolkit_.ListWindow());
        live_.toolkit_ = &toolkit_;
        live_.main_ = GetParent(list);
        live_.list_ = list;
    }
    // The list fills the client area down to the strip: with 400 pixels of height and a strip of
    // 20, it gets 380.
    void Form_Resize() override {
        toolkit_.MoveWindow(toolkit_.ListWindow(), 0, 0, toolkit_.ClientWidth(),
                            toolkit_.ClientHeight() - toolkit_.StripPixelHeight(), 1);
    }
    // Barrier keys are logged too, since TrySettle looks for them here.
    void Form_KeyDown(int key, int) override {
        std::lock_guard lock(live_.keysMutex_);
        live_.formKeys_.push_back(key);
    }
    void Form_Unload(int&) override {}
    // The lines of AddLines, added as a run's walk adds a folder's matches.
    void mnuFindFiles_Click() override {
        // Reads linesToAdd_ without a lock: AddLines has filled it and stays blocked in
        // SendMessageA until this returns.
        const auto list = toolkit_.ListWindow();
        toolkit_.SendMessageA(list, WM_SETREDRAW, 0, 0);
        for (const std::string& line : live_.linesToAdd_) {
            toolkit_.SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        toolkit_.SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
        toolkit_.SendMessageA(list, WM_SETREDRAW, 1, 0);
    }
    void mnuFolderInfo_Click() override {}
    void Form_HandlerFailed(std::string_view) override {}

private:
    LiveWindow& live_;
    win32::Win32Toolkit& toolkit_;
    std::string stripLine_;
};

LiveWindow::LiveWindow(std::string stripLine) {
    // Toolkit and form are made on the new thread, because a window's messages go to the thread
    // that created it. Both live on that thread's stack and are gone once Run returns.
    thread_ = std::thread([this, stripLine = std::move(stripLine)] {
        win32::Win32Toolkit toolkit(shell);
        Form form(*this, toolkit, stripLine);
        toolkit.Run(form);
    });
    // main_ is tested first because it is null until Form_Load has run.
    WaitUntil([&] { return main_.load() != nullptr && IsWindowVisible(main_); });
    threadId_ = GetWindowThreadProcessId(main_, nullptr);
    // The test thread shares the window thread's input state, so that it may give the
    // window the focus as a user's click would.
    AttachThreadInput(GetCurrentThreadId(), threadId_, TRUE);
    // SetFocus reaches only windows of the caller's own input queue, so both calls must stay
    // between attaching and detaching.
    SetForegroundWindow(main_);
    SetFocus(list_);
    AttachThreadInput(GetCurrentThreadId(), threadId_, FALSE);
    WaitUntil([&] { return GetForegroundWindow() == main_.load(); });
    // The first window of a Wine session may take its first input only after a while; the
    // barrier key is sent until it comes through. Where it never does, no test here can run.
    if (!WaitUntil([&] { return TrySettle(std::chrono::milliseconds(500)); },
                   std::chrono::seconds(20))) {
        std::fprintf(stderr,
                     "No input reaches the window: Wine's desktop process may have been started "
                     "without a display (tools/test-windows starts it under one).\n");
        // Ends the whole test program at once, without destructors: the window's thread is still
        // running, and destroying a joinable std::thread would call terminate.
        std::_Exit(1);
    }
}

// The join needs Run to return, so whatever may hold the window's thread in a modal loop goes
// first: menus, then message boxes, then the window itself.
LiveWindow::~LiveWindow() {
    // A close posted while a menu is tracked may be taken by the menu's own loop.
    for (int i = 0; i < 3 && InMenuMode(); ++i) {
        KeyNoWait(VK_ESCAPE);
        WaitUntil([&] { return !InMenuMode(); }, std::chrono::seconds(2));
    }
    // Searches again after each box, as closing one may bring up another.
    for (HWND box; (box = FindThreadWindow("#32770")) != nullptr;) CloseMessageBox(box);
    if (main_ != nullptr) PostMessageA(main_, WM_CLOSE, 0, 0);
    thread_.join();
}

HWND LiveWindow::Strip() const { return FindWindowExA(main_, nullptr, "HalvoryPicture1", nullptr); }

void LiveWindow::AddLines(const std::vector<std::string>& lines) {
    // On the window's thread, as a command's run: the toolkit paints the list when it ends.
    linesToAdd_ = lines;
    // Command 1 leads to the form's mnuFindFiles_Click. It is sent, not posted, so the lines may
    // be cleared as soon as the call returns.
    SendMessageA(main_, WM_COMMAND, 1, 0);
    linesToAdd_.clear();
}

// The events go in one SendInput call, so no other input falls between them. Modifiers are
// released in reverse order: Ctrl+Shift+A gives Ctrl down, Shift down, A down, A up, Shift up,
// Ctrl up.
void LiveWindow::SendKeys(WORD key, unsigned modifiers) {
    std::vector<INPUT> inputs;
    if (modifiers & kCtrl) inputs.push_back(KeyInput(VK_CONTROL, false));
    if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (modifiers & kCtrl) inputs.push_back(KeyInput(VK_CONTROL, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool LiveWindow::TrySettle(std::chrono::milliseconds limit) {
    size_t seen;
    {
        // The log's length before sending marks where to look, so barriers of earlier calls don't
        // count: with 5 keys logged, the search starts at index 5. The lock must be released
        // before the wait, whose condition takes the same mutex.
        std::lock_guard lock(keysMutex_);
        seen = formKeys_.size();
    }
    SendKeys(kBarrierKey, kNone);
    return WaitUntil(
        [&] {
            std::lock_guard lock(keysMutex_);
            for (size_t i = seen; i < formKeys_.size(); ++i) {
                if (formKeys_[i] == kBarrierKey) return true;
            }
            return false;
        },
        limit);
}

void LiveWindow::Settle() { TrySettle(std::chrono::seconds(10)); }

// Not for a key that opens a menu or a box: the barrier would go to the modal loop, and Settle
// would wait out its 10 seconds.
void LiveWindow::Key(WORD key, unsigned modifiers) {
    SendKeys(key, modifiers);
    Settle();
}

void LiveWindow::KeyNoWait(WORD key, unsigned modifiers) { SendKeys(key, modifiers); }

// A row past the end is placed by shifting the last row's rectangle. With 3 rows of 16 pixels, the
// last at 32, row 4 is shifted by 2 * 16 to 64, and the pointer goes to its middle, 72.
POINT LiveWindow::MovePointer(int row, int offset) {
    const int last = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)) - 1;
    RECT rect{};
    SendMessageW(list_, LB_GETITEMRECT, std::min(row, last), reinterpret_cast<LPARAM>(&rect));
    // A row past the last: where it would be, below the rows.
    if (row > last) OffsetRect(&rect, 0, (row - last) * (rect.bottom - rect.top));
    POINT where{rect.left + 8 + offset, (rect.top + rect.bottom) / 2};
    ClientToScreen(list_, &where);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute moves count from 0 to 65535 across the screen, whatever its size: on a width of
    // 1024, x = 1023 gives 65535 and x = 512 gives 32800.
    move.mi.dx = MulDiv(where.x, 65535, width - 1);
    move.mi.dy = MulDiv(where.y, 65535, height - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
    return where;
}

void LiveWindow::SendClicks(int row, DWORD down, DWORD up, int clicks, unsigned modifiers) {
    // The pointer gets there first, so that the window system's own report of the move comes
    // before the modifiers go down. On a loaded machine X may report an earlier position of the
    // pointer after the move: the move is made again until the pointer stays where it was sent.
    for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
        const POINT where = MovePointer(row, 0);
        Settle();
        POINT now{};
        GetCursorPos(&now);
        // One pixel of difference is allowed, since the scaling to 65535 steps and back may round.
        // After the time limit the clicks are sent wherever the pointer is.
        if ((std::abs(now.x - where.x) <= 1 && std::abs(now.y - where.y) <= 1) ||
            std::chrono::steady_clock::now() > limit) {
            break;
        }
    }
    std::vector<INPUT> inputs;
    if (modifiers & kCtrl) inputs.push_back(KeyInput(VK_CONTROL, false));
    if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, false));
    // The button events carry no position and land where the pointer rests. Two clicks are down,
    // up, down, up in one batch, close enough together to count as a double click.
    for (int i = 0; i < clicks; ++i) {
        INPUT press{};
        press.type = INPUT_MOUSE;
        press.mi.dwFlags = down;
        inputs.push_back(press);
        press.mi.dwFlags = up;
        inputs.push_back(press);
    }
    if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (modifiers & kCtrl) inputs.push_back(KeyInput(VK_CONTROL, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void LiveWindow::Click(int row, unsigned modifiers) {
    SendClicks(row, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 1, modifiers);
    Settle();
}

// Returns without settling, so what the double click opens may not be there yet; the caller has to
// wait for it.
void LiveWindow::DoubleClick(int row) {
    SendClicks(row, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2, kNone);
}

void LiveWindow::RightClick(int row) {
    SendClicks(row, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1, kNone);
}

// Three separate moves, at offsets 0, 4 and 8, so that the list sees the pointer moving and not
// just one jump.
void LiveWindow::Hover(int row) {
    for (int step = 0; step < 3; ++step) {
        MovePointer(row, step * 4);
        Sleep(30);
    }
}

// Three outcomes: nullopt when no tooltip shows within the limit, an empty string when one shows
// but has no current tool, else its text.
std::optional<std::wstring> LiveWindow::WaitForTip(std::chrono::milliseconds limit) const {
    HWND tip = nullptr;
    if (!WaitUntil([&] { return (tip = FindThreadWindow(TOOLTIPS_CLASSA)) != nullptr; },
                   limit)) {
        return std::nullopt;
    }
    // Room for the longest line a row holds.
    std::wstring text(40000, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text.data();
    // The tool that shows: its owner and id, then its text.
    if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        return std::wstring();
    }
    SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    // The buffer was filled with nulls, so the text ends at the first one.
    text.resize(text.find(L'\0'));
    return text;
}

std::vector<int> LiveWindow::Selected() const {
    const LRESULT count = SendMessageA(list_, LB_GETSELCOUNT, 0, 0);
    // The count is negative (LB_ERR) for a list of single selection; unchecked, it would turn into
    // a huge size.
    std::vector<int> rows(count > 0 ? static_cast<size_t>(count) : 0);
    if (!rows.empty()) {
        SendMessageA(list_, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    }
    return rows;
}

// The row with the caret, which in a list of multiple selection need not be selected.
int LiveWindow::Current() const {
    return static_cast<int>(SendMessageA(list_, LB_GETCARETINDEX, 0, 0));
}

std::vector<int> LiveWindow::FormKeys() const {
    std::lock_guard lock(keysMutex_);
    std::vector<int> keys;
    for (int key : formKeys_) {
        if (key != kBarrierKey) keys.push_back(key);
    }
    return keys;
}

HWND LiveWindow::FindThreadWindow(const char* className) const {
    ThreadWindowSearch search{className};
    EnumThreadWindows(threadId_, FindVisibleOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// After a timeout this may still return a menu window that is hidden or not yet tracking, so a
// caller that needs an open menu checks again, as OpenMenuFromKeyboard does. FindWindowA looks
// across the whole desktop; InMenuMode ties the answer to the window's thread.
HWND LiveWindow::WaitForMenu(std::chrono::milliseconds limit) const {
    HWND menu = nullptr;
    WaitUntil(
        [&] {
            menu = FindWindowA("#32768", nullptr);
            // Shown is not yet tracking: a key sent before the menu's own loop runs goes to
            // the window below it.
            return menu != nullptr && IsWindowVisible(menu) && InMenuMode();
        },
        limit);
    return menu;
}

HWND LiveWindow::OpenMenuFromKeyboard() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        KeyNoWait(VK_APPS);
        const HWND menu = WaitForMenu(std::chrono::seconds(4));
        if (menu != nullptr && IsWindowVisible(menu) && InMenuMode()) return menu;
    }
    return nullptr;
}

bool LiveWindow::ChooseFromMenu(WORD mnemonic) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        KeyNoWait(mnemonic);
        if (WaitUntil([&] { return !InMenuMode(); }, std::chrono::seconds(2))) return true;
    }
    return false;
}

HWND LiveWindow::WaitForMessageBox() const {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindThreadWindow("#32770")) != nullptr; });
    return box;
}

// Watches the menu's window, where ChooseFromMenu watches the thread's menu mode; a window that
// exists but is hidden counts as no menu.
bool LiveWindow::WaitUntilNoMenu() const {
    return WaitUntil([&] {
        const HWND menu = FindWindowA("#32768", nullptr);
        return menu == nullptr || !IsWindowVisible(menu);
    });
}

bool LiveWindow::InMenuMode() const {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is set first; a failed call reads as no menu.
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(threadId_, &info) && (info.flags & GUI_INMENUMODE) != 0;
}

// Separators have no text and are left out, so an index here need not be the item's position:
// Open, a separator and Copy give 2 texts, but 3 entries from MenuEntries.
std::vector<std::wstring> LiveWindow::MenuItems(HWND menuWindow) {
    constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
    const auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kGetMenu, 0, 0));
    std::vector<std::wstring> items;
    for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        if (GetMenuStringW(menu, i, text, 256, MF_BYPOSITION) > 0) items.emplace_back(text);
    }
    return items;
}

std::vector<LiveWindow::MenuEntry> LiveWindow::MenuEntries(HWND menuWindow) {
    constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
    const auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kGetMenu, 0, 0));
    std::vector<MenuEntry> entries;
    // Asked by position, to compare with i below. Without a default item the answer is -1, which
    // matches no position; with flags 0 a disabled default item is not reported.
    const UINT defaultItem = menu != nullptr ? GetMenuDefaultItem(menu, TRUE, 0) : UINT(-1);
    for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            // The text alone is set, so a separator reads as enabled and not default.
            entries.push_back({L"-"});
            continue;
        }
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        entries.push_back({text, (state & (MF_GRAYED | MF_DISABLED)) == 0,
                           defaultItem == static_cast<UINT>(i)});
    }
    return entries;
}

// Takes in the child windows that have text, so the captions of the buttons are there beside the
// message.
std::wstring LiveWindow::MessageBoxText(HWND box) {
    std::wstring text;
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
    return text;
}

void LiveWindow::AnswerMessageBox(HWND box, int button) const {
    // Posted, because what the program does after the answer, such as showing another box, could
    // keep a sent message from returning.
    PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    // Keys sent next go to the foreground window's focus, which Wine gives back to the window
    // a moment after the box is gone, or to another box that follows.
    WaitUntil([&] {
        const HWND next = FindThreadWindow("#32770");
        // Another box has come up and holds the focus, so the main window won't get it back yet.
        if (next != nullptr && next != box) return true;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const HWND main = main_.load();
        return GetForegroundWindow() == main && GetGUIThreadInfo(threadId_, &info) &&
               (info.hwndFocus == main || IsChild(main, info.hwndFocus));
    });
}

// The condition is tested at least once, even with a limit of zero, and once more at the deadline,
// so a change during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        Sleep(10);
    }
    return true;
}

std::optional<std::wstring> ClipboardText() {
    std::optional<std::wstring> text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Copied before unlocking and closing, since the memory belongs to the clipboard and
            // not to the caller.
            text = std::wstring(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::wstring& text) {
    // Counts the terminator, by which CF_UNICODETEXT marks its end: "ab" takes 3 units, 6 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        // From here the system owns the memory, so it is not freed; the clipboard takes only a
        // movable block.
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    }
}

}  // namespace halvory::testing
