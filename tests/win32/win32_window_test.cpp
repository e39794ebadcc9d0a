// The real user32 window with the real form over test drives, under a display: its layout after
// a resize and during a run, the menu commands' captions and states, the hourglass, Escape, the
// message boxes, the icons, the strip's height for its font, and the end of the program. The
// test drives it as a user's actions would reach it: commands and keys are posted messages,
// prompts and message boxes are answered by the test's hooks when they appear, and checks made
// during a run are made from inside the run's search of a chosen folder.
// Our headers come before windows.h, whose macros would rewrite the names they declare.
#include "platform/win32/wide_names.h"
#include "platform/win32/win32_toolkit.h"
#include "tests/support/drive_search.h"
#include "tests/support/faulty_file_search.h"
#include "tests/support/handler_failures.h"
#include "tests/support/temp_tree.h"
#include "window/form_design.h"
#include "window/form1.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace halvory::testing {

// A failure case by its name in a failure's message.
void PrintTo(const HandlerFailureCase& c, std::ostream* out) { *out << c.name; }

namespace {

constexpr int kFindFilesPosition = 0, kFolderInfoPosition = 1;  // on the menu bar

// Runs an action, once, when a search is opened with the given search string.
class WatchedSearch final : public FileSearch {
public:
    explicit WatchedSearch(FileSearch& inner) : inner_(inner) {}
    void AtOpen(std::string fileName, std::function<void()> action) {
        actions_[std::move(fileName)] = std::move(action);
    }
    std::vector<std::string> opened;

    DWORD GetLogicalDrives() override { return inner_.GetLogicalDrives(); }
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override {
        opened.emplace_back(fileName);
        if (const auto due = actions_.find(fileName); due != actions_.end()) {
            const std::function<void()> action = std::move(due->second);
            actions_.erase(due);
            action();
        }
        return inner_.FindFirstFileA(fileName, findData);
    }
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override {
        return inner_.FindNextFileA(search, findData);
    }
    BOOL FindClose(SearchHandle search) override { return inner_.FindClose(search); }
    DWORD GetLastError() override { return inner_.GetLastError(); }

private:
    FileSearch& inner_;
    std::map<std::string, std::function<void()>> actions_;
};

// The form, with the test's steps after its handlers: after the load, and after each command
// has run to its end (not after the nested calls that only ask a run to stop, nor after one
// that failed).
class ScriptedForm final : public FormEvents {
public:
    explicit ScriptedForm(FormEvents& form) : form_(form) {}
    std::function<void()> afterLoad, afterFindFiles, afterFolderInfo;
    int resizes = 0;
    int failures = 0;
    // No command is running, not even one that has failed and is unwinding.
    bool Idle() const { return depth_ == 0; }

    void Form_Load() override {
        form_.Form_Load();
        if (afterLoad) afterLoad();
    }
    void Form_Resize() override {
        ++resizes;
        form_.Form_Resize();
    }
    void Form_KeyDown(int KeyCode, int Shift) override { form_.Form_KeyDown(KeyCode, Shift); }
    void Form_Unload(int& Cancel) override { form_.Form_Unload(Cancel); }
    void mnuFindFiles_Click() override { Command(&FormEvents::mnuFindFiles_Click, afterFindFiles); }
    void mnuFolderInfo_Click() override {
        Command(&FormEvents::mnuFolderInfo_Click, afterFolderInfo);
    }
    void Form_HandlerFailed(std::string_view reason) override {
        ++failures;
        form_.Form_HandlerFailed(reason);
    }

private:
    void Command(void (FormEvents::*handler)(), const std::function<void()>& after) {
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } depth{++depth_};
        (form_.*handler)();
        if (depth_ == 1 && after) after();
    }
    FormEvents& form_;
    int depth_ = 0;
};

struct SeenBox {
    std::string title, text;
    HICON icon = nullptr;
    int width = 0;
    RECT frame{}, button{};  // on the screen
};

// As wide as the title in the caption font beside an icon and three caption buttons, the most
// a window manager draws there.
int WidthForTitle(const std::string& text) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        ADD_FAILURE() << "no caption metrics";
        return 0;
    }
    const HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    SIZE title;
    GetTextExtentPoint32A(screen, text.data(), int(text.size()), &title);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return title.cx + GetSystemMetrics(SM_CXSMICON) + 3 * metrics.iCaptionWidth;
}

// A window of this thread by its class name.
HWND ThreadWindow(const char* className) {
    struct Find {
        const char* name;
        HWND found;
    } find{className, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* find = reinterpret_cast<Find*>(lParam);
            char name[64];
            if (GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, find->name) == 0) {
                find->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

HWND ChildOfClass(HWND parent, const char* className) {
    return FindWindowExA(parent, nullptr, className, nullptr);
}

std::string TextOf(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), int(text.size()))));
    return text;
}

// The test's view of the window and of the prompts and boxes it shows. Prompts are answered
// from a queue as they appear; message boxes are read once laid out and shown, then closed.
class Win32Window : public ::testing::Test {
protected:
    Win32Window() {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, OnActivation, nullptr, GetCurrentThreadId());
    }
    ~Win32Window() override {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }

    // Runs the program's window over the drives until it is closed; gives Run's exit code.
    int RunWindow(FormEvents& form) { return toolkit_.Run(form); }
    HWND Main() const { return ThreadWindow("HalvoryForm1"); }
    HWND List() const { return ChildOfClass(Main(), "ListBox"); }
    HWND Strip() const { return ChildOfClass(Main(), "HalvoryPicture1"); }

    void Post(int menuPosition) const {
        PostMessageA(Main(), WM_COMMAND, menuPosition == kFindFilesPosition ? 1 : 2, 0);
    }
    void Close() const { PostMessageA(Main(), WM_CLOSE, 0, 0); }
    // Runs the step from a message loop once the condition holds, looking every 20 ms.
    static void Once(std::function<bool()> condition, std::function<void()> step) {
        waiting_ = {std::move(condition), std::move(step)};
        SetTimer(nullptr, 0, 20, [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
            if (!waiting_.first || !waiting_.first()) return;
            KillTimer(nullptr, timer);
            const std::function<void()> step = std::move(waiting_.second);
            waiting_ = {};
            if (step) step();
        });
    }
    // Runs the step from the main loop, once the window is shown and idle.
    static void Later(std::function<void()> step) {
        later_ = std::move(step);
        SetTimer(nullptr, 0, 10, [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
            KillTimer(nullptr, timer);
            const std::function<void()> step = std::move(later_);
            if (step) step();
        });
    }

    std::string Caption(int position) const {
        char text[64] = "";
        GetMenuStringA(GetMenu(Main()), static_cast<UINT>(position), text, sizeof text,
                       MF_BYPOSITION);
        return text;
    }
    bool Enabled(int position) const {
        return (GetMenuState(GetMenu(Main()), static_cast<UINT>(position), MF_BYPOSITION) &
                (MF_GRAYED | MF_DISABLED)) == 0;
    }
    // The pointer the window sets over its client area.
    bool Hourglass() const {
        SendMessageA(Main(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Main()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
    }

    // The list fills the client area down to the strip's top (keeping height 0 in a client
    // lower than the strip); the strip, as high as the toolkit says, fills the rest. Whatever
    // the size: under Wine on X a late configure event may give the window an earlier size.
    void ExpectLaidOut(const char* when) {
        SCOPED_TRACE(when);
        RECT client, list, strip;
        GetClientRect(Main(), &client);
        GetWindowRect(List(), &list);
        GetWindowRect(Strip(), &strip);
        MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&list), 2);
        MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&strip), 2);
        EXPECT_EQ(list.left, 0);
        EXPECT_EQ(list.top, 0);
        EXPECT_EQ(list.right, client.right);
        EXPECT_EQ(list.bottom, std::max<LONG>(0, strip.top));
        EXPECT_EQ(strip.left, 0);
        EXPECT_EQ(strip.right, client.right);
        EXPECT_EQ(strip.bottom, client.bottom);
        EXPECT_EQ(strip.bottom - strip.top, toolkit_.StripPixelHeight());
    }

    void Resize(int clientWidth, int clientHeight) const {
        RECT client, frame;
        GetClientRect(Main(), &client);
        GetWindowRect(Main(), &frame);
        SetWindowPos(Main(), nullptr, 0, 0,
                     frame.right - frame.left + clientWidth - client.right,
                     frame.bottom - frame.top + clientHeight - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // An answer that closes the main window instead, while the prompt is up.
    static constexpr char kCloseWindow[] = "<close the window>";
    std::vector<std::string> answers;  // for the prompts, in order
    bool pasteAnswers = false;         // pasted into the prompt rather than set as its text
    std::function<void(HWND)> atPrompt;  // sees each prompt before it is answered
    bool closeAtBox = false;           // close the main window while a message box is up
    bool narrowBox = false;  // narrow a message box, as a late X configure event can, then read it
    std::vector<std::string> prompts;  // the titles of the prompts seen
    std::vector<SeenBox> boxes;

    win32::Win32Toolkit toolkit_;

private:
    static LRESULT CALLBACK OnActivation(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current_ != nullptr) {
            const auto window = reinterpret_cast<HWND>(wParam);
            char name[16];
            if (GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0) {
                current_->Appeared(window);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void Appeared(HWND dialog) {
        if (GetDlgItem(dialog, 101) != nullptr && GetDlgItem(dialog, IDCANCEL) != nullptr) {
            // The program's input prompt: the answer goes into its edit field, then OK.
            prompts.push_back(TextOf(dialog));
            std::string answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.erase(answers.begin());
            }
            if (answer == kCloseWindow) {
                PostMessageA(Main(), WM_CLOSE, 0, 0);
                return;
            }
            if (atPrompt) atPrompt(dialog);
            if (pasteAnswers && !answer.empty()) {
                // As a user pastes it: through the clipboard, into the selected default.
                const std::wstring wide = win32::Wide(answer);
                const HGLOBAL memory =
                    GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
                memcpy(GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
                GlobalUnlock(memory);
                if (OpenClipboard(nullptr)) {
                    EmptyClipboard();
                    SetClipboardData(CF_UNICODETEXT, memory);
                    CloseClipboard();
                }
                SendDlgItemMessageA(dialog, 101, EM_SETSEL, 0, -1);
                SendDlgItemMessageA(dialog, 101, WM_PASTE, 0, 0);
            } else {
                SetDlgItemTextA(dialog, 101, answer.c_str());
            }
            PostMessageA(dialog, WM_COMMAND, answer.empty() ? IDCANCEL : IDOK, 0);
            return;
        }
        // A message box: read once it is shown and laid out.
        box_ = dialog;
        ReadBoxSettled(300);
    }

    // Reads the box once the time has passed, and then, while it is narrower than its title
    // and for three seconds at most, every 100 ms: a window manager on a loaded machine may
    // size it late.
    void ReadBoxSettled(int milliseconds) {
        boxDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        ReadBoxAfter(milliseconds);
    }
    void ReadBoxAfter(int milliseconds) {
        SetTimer(nullptr, 0, static_cast<UINT>(milliseconds),
                 [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
                     KillTimer(nullptr, timer);
                     if (current_ != nullptr && current_->box_ != nullptr) current_->ReadBox();
                 });
    }

    void ReadBox() {
        SeenBox seen;
        seen.title = TextOf(box_);
        RECT frame;
        GetWindowRect(box_, &frame);
        seen.width = frame.right - frame.left;
        seen.frame = frame;
        if (const HWND ok = GetDlgItem(box_, IDOK)) GetWindowRect(ok, &seen.button);
        for (HWND child = GetWindow(box_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            char name[16];
            GetClassNameA(child, name, sizeof name);
            if (lstrcmpiA(name, "Static") != 0) continue;
            if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                if (IsWindowVisible(child)) {
                    seen.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
                }
            } else {
                seen.text = TextOf(child);
            }
        }
        if (seen.width < WidthForTitle(seen.title) &&
            std::chrono::steady_clock::now() < boxDeadline_) {
            ReadBoxAfter(100);
            return;
        }
        if (narrowBox) {
            narrowBox = false;
            SetWindowPos(box_, nullptr, 0, 0, seen.width / 2, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ReadBoxSettled(300);
            return;
        }
        boxes.push_back(seen);
        PostMessageA(closeAtBox ? Main() : box_, closeAtBox ? WM_CLOSE : WM_COMMAND,
                     closeAtBox ? 0 : IDOK, 0);
        box_ = nullptr;
    }

    static inline Win32Window* current_ = nullptr;
    static inline std::function<void()> later_;
    static inline std::pair<std::function<bool()>, std::function<void()>> waiting_;
    HHOOK hook_ = nullptr;
    HWND box_ = nullptr;
    std::chrono::steady_clock::time_point boxDeadline_;
};

// The window over drive C: a temporary tree, which the fixtures below fill.
class Win32WindowOnDriveC : public Win32Window {
protected:
    TempTree tree_;
    std::unique_ptr<FileSearch> drives_ = MakeDriveSearch({{'C', tree_.Root()}});
    WatchedSearch files_{*drives_};
    Form1 form1_{files_, toolkit_};
    ScriptedForm form_{form1_};
};

// A tree on drive C: with three folders, walked in the order a, b, c.
class Win32WindowOnTree : public Win32WindowOnDriveC {
protected:
    Win32WindowOnTree() {
        tree_.Files({"a/one.txt", "b/two.txt", "b/deep/three.txt", "c/four.txt"});
    }
};

TEST_F(Win32WindowOnTree, ListMeetsTheStripAfterResizesAndDuringARun) {
    form_.afterLoad = [&] { Later([&] {
        ExpectLaidOut("after the first show");
        Resize(700, 150);
        ExpectLaidOut("after a resize");
        Resize(300, 5);  // lower than the strip, if the frame allows: the list keeps height 0
        RECT client, list;
        GetClientRect(Main(), &client);
        GetClientRect(List(), &list);
        EXPECT_EQ(list.bottom, std::max(0, int(client.bottom) - toolkit_.StripPixelHeight()));
        Resize(520, 300);
        answers = {"*.txt"};
        Post(kFindFilesPosition);
    }); };
    files_.AtOpen("C:\\b\\*.*", [&] {
        Resize(610, 260);
        ExpectLaidOut("after a resize during a run");
    });
    form_.afterFindFiles = [&] {
        ExpectLaidOut("after the run");
        EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 4);
        Close();
    };
    EXPECT_EQ(RunWindow(form_), 0);
    EXPECT_GE(form_.resizes, 4);
}

TEST_F(Win32WindowOnTree, CommandsShowTheirRunInCaptionStateAndPointer) {
    struct Seen {
        std::string findFiles, folderInfo;
        bool findFilesEnabled, folderInfoEnabled, hourglass;
    };
    std::vector<Seen> seen;
    const auto look = [&] {
        seen.push_back({Caption(kFindFilesPosition), Caption(kFolderInfoPosition),
                        Enabled(kFindFilesPosition), Enabled(kFolderInfoPosition), Hourglass()});
    };
    form_.afterLoad = [&] {
        look();
        answers = {"*.txt"};
        Post(kFindFilesPosition);
    };
    files_.AtOpen("C:\\a\\*.*", look);
    form_.afterFindFiles = [&] {
        look();
        files_.AtOpen("C:\\b\\deep\\*.*", look);
        answers = {"C:\\"};
        Post(kFolderInfoPosition);
    };
    form_.afterFolderInfo = [&] {
        look();
        Close();
    };
    EXPECT_EQ(RunWindow(form_), 0);

    ASSERT_EQ(seen.size(), 5u);
    const auto expect = [&](size_t i, const char* findFiles, const char* folderInfo,
                            bool findEnabled, bool infoEnabled, bool hourglass) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].findFiles, findFiles);
        EXPECT_EQ(seen[i].folderInfo, folderInfo);
        EXPECT_EQ(seen[i].findFilesEnabled, findEnabled);
        EXPECT_EQ(seen[i].folderInfoEnabled, infoEnabled);
        EXPECT_EQ(seen[i].hourglass, hourglass);
    };
    expect(0, "&Find File(s)...", "Folder &Info...", true, true, false);  // at start
    expect(1, "&Stop!", "Folder &Info...", true, false, true);            // Find Files runs
    expect(2, "&Find File(s)...", "Folder &Info...", true, true, false);  // after it
    expect(3, "&Find File(s)...", "&Stop!", false, true, true);           // Folder Info runs
    // After Folder Info, each command keeps a mnemonic of its own.
    expect(4, "&Find File(s)...", "Folder &Info...", true, true, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Total folders: \t4\r\nTotal files: \t4");
}

TEST_F(Win32WindowOnTree, EscapeStopsTheRunAndStillReachesTheList) {
    int escapesAtList = 0;
    static int* listEscapes = nullptr;
    static WNDPROC listProcedure = nullptr;
    listEscapes = &escapesAtList;
    form_.afterLoad = [&] {
        listProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            List(), GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND list, ::UINT message, ::WPARAM wParam,
                                           ::LPARAM lParam) -> ::LRESULT {
                if (message == WM_KEYDOWN && wParam == VK_ESCAPE) ++*listEscapes;
                return CallWindowProcA(listProcedure, list, message, wParam, lParam);
            })));
        PostMessageA(List(), WM_KEYDOWN, VK_ESCAPE, 1);  // idle: nothing to stop
        answers = {"*.txt"};
        Post(kFindFilesPosition);
    };
    // Pressed as b is read, after a's match is listed: handled at the pump before b's first
    // match, which is not listed, and neither b\deep nor c is read.
    files_.AtOpen("C:\\b\\*.*", [&] { PostMessageA(List(), WM_KEYDOWN, VK_ESCAPE, 1); });
    form_.afterFindFiles = [&] {
        EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(Caption(kFindFilesPosition), "&Find File(s)...");
        Close();
    };
    EXPECT_EQ(RunWindow(form_), 0);
    EXPECT_EQ(escapesAtList, 2);
    for (const std::string& opened : files_.opened) {
        EXPECT_NE(opened.rfind("C:\\c\\", 0), 0u) << opened;
        EXPECT_NE(opened.rfind("C:\\b\\deep\\", 0), 0u) << opened;
    }
    EXPECT_EQ(prompts, std::vector<std::string>{"Find File(s)"});
}

TEST_F(Win32WindowOnTree, MessageBoxesShowTheirIconsAndTheirWholeTitles) {
    form_.afterLoad = [&] {
        answers = {"C:\\NoSuchFolder"};
        Post(kFolderInfoPosition);
    };
    form_.afterFolderInfo = [&] {
        if (boxes.size() == 1) {
            answers = {"C:\\b"};
            Post(kFolderInfoPosition);
        } else {
            Close();
        }
    };
    EXPECT_EQ(RunWindow(form_), 0);

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Path is invalid");
    EXPECT_EQ(boxes[0].text, "C:\\NoSuchFolder\\");
    EXPECT_EQ(boxes[0].icon, LoadIconA(nullptr, IDI_INFORMATION));
    EXPECT_EQ(boxes[1].title, "Folder Info for: C:\\b\\");
    EXPECT_EQ(boxes[1].text, "Total folders: \t1\r\nTotal files: \t2");
    EXPECT_EQ(boxes[1].icon, nullptr);

    for (const SeenBox& box : boxes) EXPECT_GE(box.width, WidthForTitle(box.title)) << box.title;
}

// A path far wider than the screen is wrapped inside the box, which stays in the work area
// with its button; the path is there whole, broken into lines (of 600 and 5,000 characters;
// one of 30,000 keeps its start and its end around an ellipsis).
TEST_F(Win32WindowOnTree, ABoxWithALongPathStaysInsideTheWorkArea) {
    std::vector<std::string> paths;
    for (const size_t length : {600u, 5000u, 30000u}) {
        std::string path = "C:\\";
        while (path.size() + 1 < length) {
            path += std::string(std::min<size_t>(150, length - path.size() - 1), 'p') + "\\";
        }
        paths.push_back(path.substr(0, length - 1) + "\\");
    }
    answers = paths;
    form_.afterLoad = [&] { Post(kFolderInfoPosition); };
    form_.afterFolderInfo = [&] {
        if (boxes.size() < paths.size()) {
            Post(kFolderInfoPosition);
        } else {
            Close();
        }
    };
    EXPECT_EQ(RunWindow(form_), 0);
    ASSERT_EQ(boxes.size(), paths.size());
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        const SeenBox& box = boxes[i];
        SCOPED_TRACE(std::to_string(paths[i].size()) + " characters, box " +
                     std::to_string(box.frame.right - box.frame.left) + " x " +
                     std::to_string(box.frame.bottom - box.frame.top));
        EXPECT_EQ(box.title, "Path is invalid");
        EXPECT_GE(box.frame.left, work.left);
        EXPECT_GE(box.frame.top, work.top);
        EXPECT_LE(box.frame.right, work.right);
        EXPECT_LE(box.frame.bottom, work.bottom);
        EXPECT_GE(box.button.left, work.left);
        EXPECT_LE(box.button.right, work.right);
        EXPECT_LE(box.button.bottom, work.bottom);
        std::string joined;
        for (const char c : box.text) {
            if (c != '\r' && c != '\n') joined += c;
        }
        if (i < 2) {
            EXPECT_EQ(joined, paths[i]);
            continue;
        }
        const std::string ellipsis = "\xE2\x80\xA6";
        const size_t cut = joined.find(ellipsis);
        ASSERT_NE(cut, std::string::npos);
        EXPECT_EQ(paths[i].substr(0, cut), joined.substr(0, cut));
        EXPECT_TRUE(paths[i].ends_with(joined.substr(cut + ellipsis.size())));
    }
}

// Folder Info of a folder of 5,000 characters (one the search reads as empty: no drive here
// holds such a path): the title, which a caption cannot wrap, is shown whole at the top of the
// box's text, broken into lines as a long text is, above the report; the box and its button
// stay inside the work area.
TEST_F(Win32Window, AFolderInfoTitleWiderThanTheScreenIsShownWholeInTheText) {
    TempTree tree;
    const std::unique_ptr<FileSearch> drives = MakeDriveSearch({{'C', tree.Root()}});
    FaultyFileSearch files(*drives);
    Form1 form1(files, toolkit_);
    ScriptedForm form(form1);
    std::string path = "C:\\";
    while (path.size() < 5000) {
        path += std::string(std::min<size_t>(150, 5000 - path.size() - 1), 'p') + "\\";
    }
    ASSERT_EQ(path.size(), 5000u);
    files.FailOpen(path, ERROR_FILE_NOT_FOUND);
    answers = {path};
    form.afterLoad = [&] { Post(kFolderInfoPosition); };
    form.afterFolderInfo = [&] { Close(); };
    EXPECT_EQ(RunWindow(form), 0);

    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox& box = boxes[0];
    const std::string title = "Folder Info for: " + path;
    EXPECT_EQ(box.title, title);
    std::string joined;
    for (const char c : box.text) {
        if (c != '\r' && c != '\n') joined += c;
    }
    EXPECT_EQ(joined.substr(0, title.size()), title);
    const size_t report = box.text.find("\r\n\r\nTotal folders: \t");
    ASSERT_NE(report, std::string::npos) << "the report after the title";
    EXPECT_TRUE(box.text.ends_with("\r\nTotal files: \t0")) << box.text.substr(report);
    EXPECT_GT(std::count(box.text.begin(), box.text.begin() + static_cast<std::ptrdiff_t>(report),
                         '\n'),
              2)
        << "the title broken into lines";
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    SCOPED_TRACE("box " + std::to_string(box.frame.right - box.frame.left) + " x " +
                 std::to_string(box.frame.bottom - box.frame.top));
    EXPECT_GE(box.frame.left, work.left);
    EXPECT_GE(box.frame.top, work.top);
    EXPECT_LE(box.frame.right, work.right);
    EXPECT_LE(box.frame.bottom, work.bottom);
    EXPECT_GE(box.button.left, work.left);
    EXPECT_LE(box.button.right, work.right);
    EXPECT_GE(box.button.top, box.frame.top);
    EXPECT_LE(box.button.bottom, work.bottom);
}

// Under Wine on X, a late configure event of a box's first mapping can narrow it again.
TEST_F(Win32WindowOnTree, AMessageBoxNarrowedAfterItIsFittedIsWidenedAgain) {
    narrowBox = true;
    form_.afterLoad = [&] {
        answers = {"C:\\NoSuchFolder"};
        Post(kFolderInfoPosition);
    };
    form_.afterFolderInfo = [&] { Close(); };
    EXPECT_EQ(RunWindow(form_), 0);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Path is invalid");
    EXPECT_GE(boxes[0].width, WidthForTitle(boxes[0].title));
}

TEST_F(Win32WindowOnTree, TheWindowClassCarriesTheProgramIconAtBothSizes) {
    struct Size {
        int width, height;
    };
    const auto sizeOf = [](HICON icon) {
        ICONINFO info{};
        if (icon == nullptr || !GetIconInfo(icon, &info)) return Size{0, 0};
        BITMAP bitmap{};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        return Size{bitmap.bmWidth, bitmap.bmHeight};
    };
    HICON large = nullptr, small = nullptr;
    form_.afterLoad = [&] {
        large = reinterpret_cast<HICON>(GetClassLongPtrA(Main(), GCLP_HICON));
        small = reinterpret_cast<HICON>(GetClassLongPtrA(Main(), GCLP_HICONSM));
        Close();
    };
    EXPECT_EQ(RunWindow(form_), 0);
    EXPECT_NE(large, LoadIconA(nullptr, IDI_APPLICATION));
    const HICON ours = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr),
                                                     MAKEINTRESOURCEA(1), IMAGE_ICON, 0, 0,
                                                     LR_DEFAULTSIZE | LR_SHARED));
    ASSERT_NE(ours, nullptr) << "the program's icon is not among the resources";
    EXPECT_EQ(sizeOf(large).width, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(sizeOf(large).height, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(sizeOf(small).width, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(sizeOf(small).height, GetSystemMetrics(SM_CYSMICON));
}

// F10 then the arrow keys move through the menu bar, the command reached highlighted.
TEST_F(Win32WindowOnTree, TheMenuBarHighlightsTheCommandReachedWithTheKeyboard) {
    static std::vector<std::vector<bool>> highlighted;
    static HWND main = nullptr;
    highlighted.clear();
    // Inside the menu's own loop, read the highlight, then press the next key.
    static const auto look = [](::UINT_PTR timer, WPARAM nextKey) {
        KillTimer(nullptr, timer);
        const HMENU menu = GetMenu(main);
        highlighted.push_back({(GetMenuState(menu, 0, MF_BYPOSITION) & MF_HILITE) != 0,
                               (GetMenuState(menu, 1, MF_BYPOSITION) & MF_HILITE) != 0});
        PostMessageA(main, WM_KEYDOWN, nextKey, 1);
    };
    form_.afterLoad = [&] { Later([&] {
        main = Main();
        SetForegroundWindow(main);
        SetTimer(nullptr, 0, 50, [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
            look(timer, VK_RIGHT);
            SetTimer(nullptr, 0, 50, [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
                look(timer, VK_ESCAPE);
                SetTimer(nullptr, 0, 50, [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
                    KillTimer(nullptr, timer);
                    PostMessageA(main, WM_CLOSE, 0, 0);
                });
            });
        });
        PostMessageA(main, WM_SYSKEYDOWN, VK_F10, 1);
        PostMessageA(main, WM_SYSKEYUP, VK_F10, 0xC0000001);
    }); };
    EXPECT_EQ(RunWindow(form_), 0);
    EXPECT_EQ(highlighted, (std::vector<std::vector<bool>>{{true, false}, {false, true}}));
}

// A run chosen on the menu bar by keyboard (F10, the arrows, Enter) leaves the menu bar, and
// once it ends (for Folder Info, once its report is closed) the keys go to the list: the first
// Down reaches the first result.
struct KeyboardRunCase {
    const char* name;
    std::vector<WPARAM> menuKeys;  // after F10
    std::string answer;
    bool findsRows;
};

class KeyboardRun : public Win32WindowOnTree,
                    public ::testing::WithParamInterface<KeyboardRunCase> {};

TEST_P(KeyboardRun, EndsWithTheKeysInTheList) {
    static HWND main = nullptr;
    static std::vector<WPARAM> keys;
    keys = GetParam().menuKeys;
    HWND focused = nullptr, list = nullptr;
    bool inMenuMode = true;
    LRESULT caret = -1, selected = -1;
    form_.afterLoad = [&] { Later([&] {
        main = Main();
        SetForegroundWindow(main);
        answers = {GetParam().answer};
        // Each key inside the menu bar's own loop, once it has begun.
        SetTimer(nullptr, 0, 50, [](HWND, ::UINT, UINT_PTR timer, ::DWORD) {
            if (keys.empty()) {
                KillTimer(nullptr, timer);
                return;
            }
            PostMessageA(main, WM_KEYDOWN, keys.front(), 1);
            keys.erase(keys.begin());
        });
        PostMessageA(main, WM_SYSKEYDOWN, VK_F10, 1);
        PostMessageA(main, WM_SYSKEYUP, VK_F10, 0xC0000001);
    }); };
    const auto ended = [&] { Later([&] {
        focused = GetFocus();
        list = List();
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetCurrentThreadId(), &thread);
        inMenuMode = (thread.flags & GUI_INMENUMODE) != 0;
        // Where the keyboard's input goes.
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_DOWN, 1);
        PostMessageA(GetFocus(), WM_KEYUP, VK_DOWN, 0xC0000001);
        Later([&] {
            caret = SendMessageA(List(), LB_GETCARETINDEX, 0, 0);
            selected = SendMessageA(List(), LB_GETSEL, 0, 0);
            Close();
        });
    }); };
    form_.afterFindFiles = ended;
    form_.afterFolderInfo = ended;
    EXPECT_EQ(RunWindow(form_), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(focused, list);
    EXPECT_FALSE(inMenuMode);
    if (GetParam().findsRows) {
        EXPECT_EQ(caret, 0);
        EXPECT_GT(selected, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Win32Window, KeyboardRun,
    ::testing::Values(KeyboardRunCase{"FindFiles", {VK_RETURN}, "*.txt", true},
                      KeyboardRunCase{"FolderInfo", {VK_RIGHT, VK_RETURN}, "C:\\", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer longer than the edit field's own limit (32,767 units), pasted, is taken whole:
// the run searches for it, and the summary names it as typed.
TEST_F(Win32WindowOnTree, ALongAnswerPastedIsTakenWhole) {
    const std::string answer = "C:\\" + std::string(40000, '*') + ".txt";
    answers = {answer};
    pasteAnswers = true;
    std::string summary;
    form_.afterLoad = [&] { Post(kFindFilesPosition); };
    form_.afterFindFiles = [&] {
        summary = TextOf(Strip());
        Close();
    };
    EXPECT_EQ(RunWindow(form_), 0);
    EXPECT_EQ(summary.size(), std::string("Find File(s):  items found matching \"\"").size() +
                                  answer.size() + 1)
        << summary.substr(0, 60);
    EXPECT_TRUE(summary.ends_with("*.txt\"")) << summary.substr(summary.size() - 60);
}

// With a large message font the prompt grows as the window does: its answer is in that font.
TEST_F(Win32WindowOnTree, ThePromptIsInTheMessageFont) {
    NONCLIENTMETRICSA saved{};
    saved.cbSize = sizeof saved;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    std::vector<std::pair<LONG, LONG>> seen;  // the answer's font height, the prompt's width
    atPrompt = [&](HWND dialog) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 101, WM_GETFONT, 0, 0)),
                   sizeof font, &font);
        RECT frame;
        GetWindowRect(dialog, &frame);
        seen.emplace_back(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight,
                          frame.right - frame.left);
    };
    for (const LONG height : {0L, -24L}) {
        if (height != 0) {
            NONCLIENTMETRICSA large = saved;
            large.lfMessageFont.lfHeight = height;
            ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof large, &large, 0));
        }
        win32::Win32Toolkit toolkit;
        Form1 form1(files_, toolkit);
        ScriptedForm form(form1);
        answers = {""};
        form.afterLoad = [&] { Later([&] { Post(kFindFilesPosition); }); };
        form.afterFindFiles = [&] { Close(); };
        EXPECT_EQ(toolkit.Run(form), 0);
    }
    SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GE(seen[1].first, 22) << "the answer's font did not follow the message font";
    EXPECT_GT(seen[1].second, seen[0].second * 3 / 2) << "the prompt did not grow";
}

// A tree on drive C: of many folders, each with one match: more rows than the list shows.
class Win32WindowOnManyFolders : public Win32WindowOnDriveC {
protected:
    static constexpr int kFolders = 60;
    Win32WindowOnManyFolders() {
        for (int i = 0; i < kFolders; ++i) {
            tree_.File("d" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "/x.txt");
        }
    }
};

// The walk turns the list's repainting off and on, and scrolls it, once a folder with a
// match: the list is painted no more often than every kListRepaintInterval meanwhile (a
// slow folder halfway lets one such interval pass), and once more, whole and at its end, as
// the run ends.
TEST_F(Win32WindowOnManyFolders, TheListIsPaintedOnTheScreensRhythmAndAtTheRunsEnd) {
    static int paints = 0;
    static WNDPROC listProcedure = nullptr;
    paints = 0;
    std::chrono::steady_clock::time_point started;
    int paintsDuringRun = -1, paintsAtMiddle = -1;
    double runMs = 0;
    bool pendingAtEnd = true;
    LRESULT top = -1, count = -1, visibleRows = 0;
    form_.afterLoad = [&] { Later([&] {
        listProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            List(), GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND list, ::UINT message, ::WPARAM wParam,
                                           ::LPARAM lParam) -> ::LRESULT {
                if (message == WM_PAINT) ++paints;
                return CallWindowProcW(listProcedure, list, message, wParam, lParam);
            })));
        answers = {"*.txt"};
        started = std::chrono::steady_clock::now();
        paints = 0;
        Post(kFindFilesPosition);
    }); };
    files_.AtOpen("C:\\d30\\*.*", [&] {
        paintsAtMiddle = paints;
        Sleep(2 * static_cast<DWORD>(kListRepaintInterval.count()));
    });
    files_.AtOpen("C:\\d59\\*.txt", [&] { paintsDuringRun = paints; });
    form_.afterFindFiles = [&] {
        runMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                          started)
                    .count();
        pendingAtEnd = GetUpdateRect(List(), nullptr, FALSE) != FALSE;
        top = SendMessageW(List(), LB_GETTOPINDEX, 0, 0);
        count = SendMessageW(List(), LB_GETCOUNT, 0, 0);
        RECT client;
        GetClientRect(List(), &client);
        visibleRows = client.bottom / std::max<LRESULT>(1, SendMessageW(List(), LB_GETITEMHEIGHT, 0, 0));
        Close();
    };
    EXPECT_EQ(RunWindow(form_), 0);
    ASSERT_EQ(count, kFolders);
    // The clear at the start, one paint each interval, one after the slow folder.
    const int most = 2 + static_cast<int>(runMs / double(kListRepaintInterval.count()));
    EXPECT_LE(paintsDuringRun, most) << "in " << runMs << " ms";
    EXPECT_GT(paintsDuringRun, paintsAtMiddle) << "no paint after the slow folder";
    EXPECT_FALSE(pendingAtEnd) << "the list was not painted at the run's end";
    EXPECT_GE(top + visibleRows, count) << "the last row is not in view";
}

// After a run that followed the end of the list, the first Down selects the first result
// (scrolled into view), and the first Up the last.
TEST_F(Win32WindowOnManyFolders, TheFirstDownOrUpAfterARunReachesTheFirstOrTheLastResult) {
    for (const WPARAM key : {VK_DOWN, VK_UP}) {
        SCOPED_TRACE(key == VK_DOWN ? "Down" : "Up");
        win32::Win32Toolkit toolkit;
        Form1 form1(files_, toolkit);
        ScriptedForm form(form1);
        LRESULT caret = -1, selected = -1, selectedCount = -1, top = -1, topBefore = -1;
        form.afterLoad = [&] { Later([&] {
            answers = {"*.txt"};
            PostMessageA(ThreadWindow("HalvoryForm1"), WM_COMMAND, 1, 0);
        }); };
        form.afterFindFiles = [&] { Later([&] {
            const HWND list = ChildOfClass(ThreadWindow("HalvoryForm1"), "ListBox");
            topBefore = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
            PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
            PostMessageA(GetFocus(), WM_KEYUP, key, 0xC0000001);
            Later([&, list] {
                caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
                selected = SendMessageW(list, LB_GETSEL, caret, 0);
                selectedCount = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
                top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
                PostMessageA(ThreadWindow("HalvoryForm1"), WM_CLOSE, 0, 0);
            });
        }); };
        EXPECT_EQ(toolkit.Run(form), 0);
        EXPECT_GT(topBefore, 0) << "the run did not follow the end";
        EXPECT_EQ(caret, key == VK_DOWN ? 0 : kFolders - 1);
        EXPECT_GT(selected, 0);
        EXPECT_EQ(selectedCount, 1);
        if (key == VK_DOWN) {
            EXPECT_EQ(top, 0);
        }
    }
}

// With a message font taller than the strip's 17 pixels, the strip takes the font's line, and
// the list ends where it begins. The font is set for this process's session only, and put back.
TEST_F(Win32WindowOnTree, TheStripHoldsALineOfALargeFont) {
    NONCLIENTMETRICSA saved{};
    saved.cbSize = sizeof saved;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    NONCLIENTMETRICSA large = saved;
    large.lfMessageFont.lfHeight = -30;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof large, &large, 0));

    const HFONT font = CreateFontIndirectA(&large.lfMessageFont);
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);

    form_.afterLoad = [&] { Later([&] {
        ExpectLaidOut("with a large font");
        Close();
    }); };
    EXPECT_EQ(RunWindow(form_), 0);
    SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
    EXPECT_GT(metrics.tmHeight, MulDiv(17, dpi, 96));
    EXPECT_EQ(toolkit_.StripPixelHeight(), metrics.tmHeight);
}

// The window's first size at a message font: the design's, scaled to the display, at the
// system's own font; grown with a larger one, so that a summary still shows whole, and no
// larger than the work area.
struct FirstSizeCase {
    const char* name;
    LONG fontHeight;  // in pixels at 96 dpi; 0 leaves the font as the system has it
};

class FirstSize : public Win32WindowOnTree, public ::testing::WithParamInterface<FirstSizeCase> {};

TEST_P(FirstSize, GrowsWithTheMessageFontWithinTheWorkArea) {
    NONCLIENTMETRICSA saved{};
    saved.cbSize = sizeof saved;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (GetParam().fontHeight != 0) {
        NONCLIENTMETRICSA changed = saved;
        changed.lfMessageFont.lfHeight = -MulDiv(GetParam().fontHeight, dpi, 96);
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof changed, &changed, 0));
    }
    struct Restore {
        NONCLIENTMETRICSA& saved;
        ~Restore() { SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0); }
    } restore{saved};

    const std::string summary = "Find File(s): 6 items found matching \"*.uxdoc\"";
    RECT client{}, frame{}, work{};
    SIZE summaryExtent{};
    form_.afterLoad = [&] { Later([&] {
        GetClientRect(Main(), &client);
        GetWindowRect(Main(), &frame);
        const HDC dc = GetDC(Strip());
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(
                                                 SendMessageA(List(), WM_GETFONT, 0, 0)));
        GetTextExtentPoint32A(dc, summary.c_str(), static_cast<int>(summary.size()),
                              &summaryExtent);
        SelectObject(dc, old);
        ReleaseDC(Strip(), dc);
        Close();
    }); };
    EXPECT_EQ(RunWindow(form_), 0);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);

    const int designWidth = MulDiv(kClientWidth96, dpi, 96);
    const int designHeight = MulDiv(kClientHeight96, dpi, 96);
    if (GetParam().fontHeight == 0) {
        EXPECT_EQ(client.right, designWidth);
        EXPECT_EQ(client.bottom, designHeight);
    } else {
        EXPECT_GT(client.right, designWidth);
        EXPECT_GT(client.bottom, designHeight);
    }
    EXPECT_LT(summaryExtent.cx, client.right) << "the summary would be shortened";
    EXPECT_LE(frame.right - frame.left, work.right - work.left);
    EXPECT_LE(frame.bottom - frame.top, work.bottom - work.top);
}

INSTANTIATE_TEST_SUITE_P(Win32Window, FirstSize,
                         ::testing::Values(FirstSizeCase{"SystemFont", 0},
                                           FirstSizeCase{"Font16pt", 21},
                                           FirstSizeCase{"Font26pt", 35}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close that arrives before the form is loaded, or while it loads, ends the program with exit
// code 0 at once, and no handler runs after the one that closed it.
TEST_F(Win32WindowOnTree, ACloseBeforeOrDuringTheLoadEndsTheProgram) {
    for (const bool duringLoad : {false, true}) {
        SCOPED_TRACE(duringLoad ? "during the load" : "before the load");
        win32::Win32Toolkit toolkit;
        Form1 form1(files_, toolkit);
        ScriptedForm form(form1);
        bool shown = false;
        HHOOK created = nullptr;
        if (duringLoad) {
            form.afterLoad = [&] { SendMessageA(Main(), WM_CLOSE, 0, 0); };
        } else {
            // Posted as the window is made, before anything of the form has run.
            created = SetWindowsHookExA(
                WH_CBT,
                [](int code, ::WPARAM wParam, ::LPARAM lParam) -> ::LRESULT {
                    if (code == HCBT_CREATEWND) {
                        const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
                        if (create->lpcs->lpszClass != nullptr &&
                            !IS_INTRESOURCE(create->lpcs->lpszClass) &&
                            lstrcmpA(create->lpcs->lpszClass, "HalvoryForm1") == 0) {
                            PostMessageA(reinterpret_cast<HWND>(wParam), WM_CLOSE, 0, 0);
                        }
                    }
                    return CallNextHookEx(nullptr, code, wParam, lParam);
                },
                nullptr, GetCurrentThreadId());
        }
        form.afterFindFiles = [&] { shown = true; };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(toolkit.Run(form), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        if (created != nullptr) UnhookWindowsHookEx(created);
        if (duringLoad) {
            EXPECT_EQ(form.resizes, 0);
        }
        EXPECT_FALSE(shown);
        EXPECT_EQ(ThreadWindow("HalvoryForm1"), nullptr);
    }
}

// A close while a prompt or a message box is up ends the program too, at once, with exit
// code 0, and nothing of the command runs afterwards.
TEST_F(Win32WindowOnTree, ACloseWhileAPromptOrABoxIsUpEndsTheProgram) {
    for (const bool atBox : {false, true}) {
        SCOPED_TRACE(atBox ? "at the report" : "at the prompt");
        win32::Win32Toolkit toolkit;
        Form1 form1(files_, toolkit);
        ScriptedForm form(form1);
        bool commandReturned = false;
        answers = {atBox ? "C:\\" : kCloseWindow};
        closeAtBox = atBox;
        boxes.clear();
        form.afterLoad = [&] { Later([&] { Post(kFolderInfoPosition); }); };
        form.afterFolderInfo = [&] { commandReturned = true; };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(toolkit.Run(form), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(commandReturned);
        EXPECT_EQ(boxes.size(), atBox ? 1u : 0u);
        EXPECT_EQ(ThreadWindow("HalvoryForm1"), nullptr);
    }
}

// The one failure policy (platform/form_handler_call.h) on the real window, case by case of
// the table both toolkits run: the message, the run ended as a stop with its results kept, and
// the program going on (a later command works), or, where the load failed, exit code 1.
class HandlerFailure : public Win32Window,
                       public ::testing::WithParamInterface<HandlerFailureCase> {};

TEST_P(HandlerFailure, EndsTheRunAsAStopAndSaysSo) {
    const HandlerFailureCase& c = GetParam();
    TempTree tree;
    for (const std::string& file : kFailureTreeFiles) tree.File(file);
    const std::unique_ptr<FileSearch> drives = MakeDriveSearch({{'C', tree.Root()}});
    FaultyFileSearch files(*drives);
    Form1 form1(files, toolkit_);
    FailingForm failing(form1, c.place);
    ScriptedForm form(failing);
    if (c.place == FailurePlace::WalkOfTheRun) files.FailOnAdvance(kFailingFolder, kWalkFailure);
    bool keySent = false;
    if (c.place == FailurePlace::HandlerInTheRun) {
        files.OnOpen(kFailingFolder, [&] {
            if (!std::exchange(keySent, true)) PostMessageA(Main(), WM_KEYDOWN, VK_SPACE, 1);
        });
    }
    struct Seen {
        std::string findFiles, folderInfo, strip;
        bool findFilesEnabled = false, folderInfoEnabled = false, hourglass = true;
        std::vector<std::string> lines;
    } seen;
    const auto lines = [&] {
        std::vector<std::string> shown;
        for (int row = 0; row < SendMessageW(List(), LB_GETCOUNT, 0, 0); ++row) {
            std::wstring line(static_cast<size_t>(SendMessageW(List(), LB_GETTEXTLEN, row, 0)),
                              L'\0');
            SendMessageW(List(), LB_GETTEXT, row, reinterpret_cast<LPARAM>(line.data()));
            shown.push_back(win32::Utf8(line));
        }
        return shown;
    };
    // The program goes on: with the fault gone, a later run works whole.
    bool laterRunStarted = false;
    const auto laterRun = [&] {
        seen = {Caption(kFindFilesPosition), Caption(kFolderInfoPosition), TextOf(Strip()),
                Enabled(kFindFilesPosition), Enabled(kFolderInfoPosition), Hourglass(), lines()};
        files.FailOnAdvance(kFailingFolder, "");
        files.OnOpen(kFailingFolder, [] {});
        laterRunStarted = true;
        answers = {kFailurePattern};
        Post(kFindFilesPosition);
    };
    form.afterLoad = [&] {
        Later([&] {
            if (c.place == FailurePlace::CommandWhileIdle) {
                Post(kFolderInfoPosition);
            } else {
                answers = {kFailurePattern};
                Post(kFindFilesPosition);
            }
        });
        // Once the failed command is over and its box closed; the strip's text is set with its
        // next paint.
        Once([&] { return form.failures == 1 && form.Idle() && ThreadWindow("#32770") == nullptr; },
             [&] { Once([start = GetTickCount()] { return GetTickCount() - start > 200; },
                        laterRun); });
    };
    std::vector<std::string> laterLines;
    form.afterFindFiles = [&] {
        if (!laterRunStarted) return;
        laterLines = lines();
        Close();
    };

    EXPECT_EQ(RunWindow(form), c.goesOn ? 0 : 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].title, kFormCaption);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].icon, LoadIconA(nullptr, c.goesOn ? IDI_WARNING : IDI_ERROR));
    if (!c.goesOn) {
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ThreadWindow("HalvoryForm1"), nullptr);
        return;
    }

    EXPECT_EQ(seen.findFiles, kFindFilesCaption);
    EXPECT_EQ(seen.folderInfo, kFolderInfoCaption);
    EXPECT_TRUE(seen.findFilesEnabled);
    EXPECT_TRUE(seen.folderInfoEnabled);
    EXPECT_FALSE(seen.hourglass);
    if (c.runEnded) {
        EXPECT_EQ(seen.lines, kLinesBeforeTheFailure);
    }
    EXPECT_EQ(seen.strip.rfind("Find File(s): ", 0) == 0, c.summaryWritten) << seen.strip;
    EXPECT_EQ(form.failures, 1);
    EXPECT_EQ(laterLines.size(), kFailureTreeFiles.size()) << "the later Find Files run";
}

INSTANTIATE_TEST_SUITE_P(Win32Window, HandlerFailure, ::testing::ValuesIn(kHandlerFailureCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

}  // namespace
}  // namespace halvory::testing
