// The real Win32Toolkit window on a thread of its own, as the program runs it, with a shell
// that records what it is asked to open, and a test thread that acts as the user: real input
// through SendInput, the window read back through its messages, its menus and message boxes
// found among the window thread's windows.
#pragma once

#include "platform/win32/shell_actions.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <optional>
#include <vector>

namespace halvory::win32 {
class Win32Toolkit;
}

namespace halvory::testing {

class RecordingShell final : public win32::ShellActions {
public:
    std::intptr_t OpenItem(WindowHandle owner, const std::wstring& path) override;
    bool ShowItemInFolder(const std::wstring& path) override;
    bool ShowItemsInFolder(const std::wstring& folder,
                           const std::vector<std::wstring>& paths) override;
    long OpenWithDialog(WindowHandle owner, const std::wstring& path) override;

    std::vector<std::wstring> Opened() const;
    std::vector<std::wstring> Shown() const;
    // Each folder shown with several entries, and those entries.
    struct FolderShown {
        std::wstring folder;
        std::vector<std::wstring> paths;
        bool operator==(const FolderShown&) const = default;
    };
    std::vector<FolderShown> FoldersShown() const;
    std::vector<std::wstring> OpenedWith() const;

    // What the next calls answer: ShellExecuteW's reply and whether the folder was shown.
    std::atomic<std::intptr_t> openReply{42};
    std::atomic<bool> showReply{true};
    // What the Open With dialog answers: an HRESULT.
    std::atomic<long> openWithReply{0};

private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> opened_, shown_, openedWith_;
    std::vector<FolderShown> foldersShown_;
};

enum Modifiers : unsigned { kNone = 0, kShift = 1, kCtrl = 2 };

class LiveWindow {
public:
    // Opens the window, with the strip showing stripLine and the keyboard focus on the list.
    explicit LiveWindow(std::string stripLine = {});
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    RecordingShell shell;

    HWND Main() const { return main_; }
    HWND List() const { return list_; }
    HWND Strip() const;

    // Appends lines with LB_ADDSTRING through the toolkit, repainting off meanwhile, as the
    // lister does, in a command of the window's thread; returns once it has ended.
    void AddLines(const std::vector<std::string>& lines);

    // Presses key with the modifiers held, and waits until the window has had it.
    void Key(WORD key, unsigned modifiers = kNone);
    // The same without waiting: for keys that open a modal menu or box.
    void KeyNoWait(WORD key, unsigned modifiers = kNone);
    void Click(int row, unsigned modifiers = kNone);
    void DoubleClick(int row);
    // Presses the right button on the row (one past the last rows: where it would be); the
    // menu it opens is not waited for.
    void RightClick(int row);
    // Moves the pointer onto the row, as a hand does: a few steps on it.
    void Hover(int row);
    // The text of the window thread's tooltip once it shows (else nullopt).
    std::optional<std::wstring> WaitForTip(std::chrono::milliseconds limit) const;
    // The tooltip's window while it shows, else null.
    HWND Tip() const { return FindThreadWindow("tooltips_class32"); }

    std::vector<int> Selected() const;
    int Current() const;
    // The key codes the form's Form_KeyDown was shown, in order.
    std::vector<int> FormKeys() const;

    // A popup menu or message box of the window's thread, once there is one (else null).
    HWND WaitForMenu(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    HWND WaitForMessageBox() const;
    // The Menu key until the context menu shows: Wine now and then drops the first key sent
    // after a message box has given the focus back.
    HWND OpenMenuFromKeyboard();
    // Presses the item's mnemonic in the open menu until the menu has closed: Wine now and
    // then drops a key sent just as a popup menu starts tracking.
    bool ChooseFromMenu(WORD mnemonic);
    // The menu's item texts; the message box's texts, joined by new lines.
    static std::vector<std::wstring> MenuItems(HWND menu);
    // The menu's items as shown: a separator's text is "-".
    struct MenuEntry {
        std::wstring text;
        bool enabled = true;
        bool isDefault = false;
        bool operator==(const MenuEntry&) const = default;
    };
    static std::vector<MenuEntry> MenuEntries(HWND menu);
    static std::wstring MessageBoxText(HWND box);
    void CloseMessageBox(HWND box) const { AnswerMessageBox(box, IDOK); }
    // Presses the box's button (IDOK, IDYES, IDNO...) and waits until the box is gone.
    void AnswerMessageBox(HWND box, int button) const;
    bool WaitUntilNoMenu() const;
    // Whether the window thread tracks a menu: a popup menu or the menu bar.
    bool InMenuMode() const;

private:
    void SendKeys(WORD key, unsigned modifiers);
    // Moves the pointer onto the row, offset pixels from the left of its text; returns where,
    // on the screen.
    POINT MovePointer(int row, int offset);
    void SendClicks(int row, DWORD down, DWORD up, int clicks, unsigned modifiers);
    // The form's key log as a barrier: input is handled in order, so once a key sent after
    // the gesture has reached the form, so has the gesture.
    void Settle();
    bool TrySettle(std::chrono::milliseconds limit);
    // A visible window of the class among the window thread's top-level windows, now.
    HWND FindThreadWindow(const char* className) const;

    class Form;
    std::thread thread_;
    std::atomic<HWND> main_{nullptr}, list_{nullptr};
    std::atomic<win32::Win32Toolkit*> toolkit_{nullptr};
    DWORD threadId_ = 0;
    std::vector<std::string> linesToAdd_;
    mutable std::mutex keysMutex_;
    std::vector<int> formKeys_;
};

// Polls until the condition holds, for at most a few seconds; gives the last answer.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// The clipboard's Unicode text, if it holds any.
std::optional<std::wstring> ClipboardText();
void SetClipboardText(const std::wstring& text);

}  // namespace halvory::testing
