// The result list of the real window under real input: the selection the list box keeps, and
// the commands on it (copy, open, open the containing folder, the context menu), with a
// recording shell in place of the one that would start applications.
#include "tests/win32/live_window.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/list_box_rows.h"
#include "platform/win32/wide_names.h"
#include "results/result_commands.h"
#include "tests/support/temp_tree.h"
#include "tests/win32/wide_files.h"
#include "window/form_design.h"
#include "window/message_box_copy.h"

namespace halvory::testing {
namespace {

// データ\日本.txt, a name outside code page 1252, as the list shows it.
const std::string kJapanese =
    "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\\xE6\x97\xA5\xE6\x9C\xAC.txt";

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Six rows over a real tree: a file, a name outside code page 1252, a folder's own "." and
// "..", a file in that folder, and a file that is not there.
class ResultListTest : public ::testing::Test {
protected:
    ResultListTest() {
        tree_.File("plain.txt");
        tree_.File(kJapanese);
        tree_.File("sub/inner.txt");
        root_ = Utf8(tree_.Root());
        wideRoot_ = tree_.Root().wstring();
        window_.AddLines({root_ + "\\plain.txt", root_ + "\\" + kJapanese,
                          root_ + "\\sub\\.", root_ + "\\sub\\..", root_ + "\\sub\\inner.txt",
                          root_ + "\\gone.txt"});
    }

    std::wstring Row(int row) const {
        static const wchar_t* const names[] = {
            L"plain.txt", L"\u30C7\u30FC\u30BF\\\u65E5\u672C.txt",
            L"sub\\.", L"sub\\..", L"sub\\inner.txt", L"gone.txt"};
        return wideRoot_ + L"\\" + names[row];
    }

    TempTree tree_;
    std::string root_;
    std::wstring wideRoot_;
    LiveWindow window_;
};

// A gesture of the selection table: a click on a row or a key, with modifiers held.
struct Step {
    enum Kind { kClick, kKey } kind;
    int value;
    unsigned modifiers = kNone;
};
Step ClickOn(int row, unsigned modifiers = kNone) { return {Step::kClick, row, modifiers}; }
Step Press(int key, unsigned modifiers = kNone) { return {Step::kKey, key, modifiers}; }

struct SelectionCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> selected;
    int current;
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class Selection : public ResultListTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, GesturesGiveTheSelectionOfAnExtendedList) {
    for (const Step& step : GetParam().steps) {
        if (step.kind == Step::kClick) {
            window_.Click(step.value, step.modifiers);
        } else {
            window_.Key(static_cast<WORD>(step.value), step.modifiers);
        }
    }
    EXPECT_EQ(window_.Selected(), GetParam().selected);
    EXPECT_EQ(window_.Current(), GetParam().current);
    EXPECT_TRUE(window_.shell.Opened().empty());
    EXPECT_TRUE(window_.shell.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    ResultList, Selection,
    ::testing::Values(
        SelectionCase{"ClickSelectsOneRow", {ClickOn(1), ClickOn(4)}, {4}, 4},
        SelectionCase{"ShiftDownFirstSelectsTheFirstTwoRows", {Press(VK_DOWN, kShift)}, {0, 1},
                      1},
        SelectionCase{"ShiftClickFirstSelectsFromTheFirstRow", {ClickOn(2, kShift)}, {0, 1, 2},
                      2},
        SelectionCase{"ShiftClickExtendsFromTheAnchor",
                      {ClickOn(1), ClickOn(3, kShift), ClickOn(2, kShift)}, {1, 2}, 2},
        SelectionCase{"CtrlClickTogglesARow",
                      {ClickOn(1), ClickOn(3, kCtrl), ClickOn(4, kCtrl), ClickOn(1, kCtrl)},
                      {3, 4}, 1},
        SelectionCase{"ShiftArrowsExtendAndShrink",
                      {ClickOn(2), Press(VK_DOWN, kShift), Press(VK_DOWN, kShift),
                       Press(VK_UP, kShift)},
                      {2, 3}, 3},
        SelectionCase{"ShiftUpExtendsUpwards", {ClickOn(3), Press(VK_UP, kShift)}, {2, 3}, 2},
        SelectionCase{"ShiftEndAndShiftHome",
                      {ClickOn(2), Press(VK_END, kShift), Press(VK_HOME, kShift)},
                      {0, 1, 2}, 0},
        SelectionCase{"CtrlASelectsAllAndKeepsTheCurrentRow",
                      {ClickOn(2), Press('A', kCtrl)}, {0, 1, 2, 3, 4, 5}, 2},
        SelectionCase{"FirstDownSelectsTheFirstRow", {Press(VK_DOWN)}, {0}, 0},
        SelectionCase{"FirstUpSelectsTheLastRow", {Press(VK_UP)}, {5}, 5},
        SelectionCase{"CtrlArrowsMoveTheCurrentRowAndCtrlSpaceTogglesIt",
                      {ClickOn(0), Press(VK_DOWN, kCtrl), Press(VK_DOWN, kCtrl),
                       Press(VK_SPACE, kCtrl)},
                      {0, 2}, 2},
        SelectionCase{"DownsAfterTheFirstMoveOn",
                      {Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN, kShift)}, {1, 2}, 2},
        SelectionCase{"DownAfterCtrlAMovesFromTheCaret", {Press('A', kCtrl), Press(VK_DOWN)},
                      {1}, 1},
        SelectionCase{"EscapeLeavesTheSelection",
                      {ClickOn(1), Press(VK_DOWN, kShift), Press(VK_ESCAPE)}, {1, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultListTest, EscapeReachesTheWindowFirst) {
    window_.Click(1);
    window_.Key(VK_ESCAPE);
    window_.Key(VK_RETURN);
    const std::vector<int> keys = window_.FormKeys();
    EXPECT_EQ(keys, (std::vector<int>{VK_ESCAPE, VK_RETURN}));
}

TEST_F(ResultListTest, RowsAppendedKeepTheSelectionAndAClearEndsIt) {
    window_.Click(1);
    window_.Key(VK_DOWN, kShift);
    window_.AddLines(std::vector<std::string>(2000, root_ + "\\more.txt"));
    EXPECT_EQ(window_.Selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(window_.Current(), 2);

    window_.Key('A', kCtrl);
    EXPECT_EQ(window_.Selected().size(), 2006u);

    SendMessageA(window_.List(), LB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(window_.Selected().empty());
}

TEST_F(ResultListTest, CtrlCCopiesTheSelectedLinesAsShown) {
    SetClipboardText(L"before");
    window_.Click(0);
    window_.Key(VK_DOWN, kShift);
    window_.Click(4, kCtrl);
    window_.Key('C', kCtrl);
    ASSERT_TRUE(WaitUntil([] { return ClipboardText() != L"before"; }));
    EXPECT_EQ(ClipboardText(), Row(0) + L"\r\n" + Row(1) + L"\r\n" + Row(4));
    EXPECT_TRUE(window_.shell.Opened().empty());
}

TEST_F(ResultListTest, CtrlCWithNothingSelectedLeavesTheClipboard) {
    SetClipboardText(L"before");
    window_.Key('C', kCtrl);
    EXPECT_EQ(ClipboardText(), L"before");
}

TEST_F(ResultListTest, EnterAndDoubleClickOpenTheRowWithItsUtf16Path) {
    struct Case {
        int row;
        bool doubleClick;
        std::wstring opened;
    };
    const Case cases[] = {
        {1, false, Row(1)},
        {0, true, Row(0)},
        {2, false, wideRoot_ + L"\\sub"},  // "sub\." is the folder itself
        {3, true, wideRoot_},              // "sub\.." is its parent
    };
    std::vector<std::wstring> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.doubleClick) {
            window_.DoubleClick(c.row);
        } else {
            window_.Click(c.row);
            window_.Key(VK_RETURN);
        }
        expected.push_back(c.opened);
        ASSERT_TRUE(WaitUntil([&] { return window_.shell.Opened().size() >= expected.size(); }));
        EXPECT_EQ(window_.shell.Opened(), expected);
    }
}

// The message both platforms give, as the box shows it.
std::wstring Message(const std::string& utf8) { return win32::Wide(utf8); }

TEST_F(ResultListTest, AMissingResultGivesAMessageNamingItAndOpensNothing) {
    window_.Click(5);
    window_.KeyNoWait(VK_RETURN);
    const HWND box = window_.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    const std::wstring text = LiveWindow::MessageBoxText(box);
    EXPECT_NE(text.find(Message(results::GoneMessage("open", win32::Utf8(Row(5))))),
              std::wstring::npos)
        << text;
    window_.CloseMessageBox(box);
    EXPECT_TRUE(window_.shell.Opened().empty());
}

// A box raised while the window is minimised is owned by the window, which is restored
// first: the box is never hidden with it.
TEST_F(ResultListTest, AMessageWhileMinimisedRestoresTheWindowFirst) {
    window_.Click(5);
    ShowWindow(window_.Main(), SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(window_.Main()) != FALSE; }));
    PostMessageW(window_.List(), WM_KEYDOWN, VK_RETURN, 1);
    const HWND box = window_.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(IsIconic(window_.Main()));
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(GetWindow(box, GW_OWNER), window_.Main());
    window_.CloseMessageBox(box);
}

TEST_F(ResultListTest, AResultNoApplicationOpensGivesAMessageNamingIt) {
    window_.shell.openReply = 31;  // SE_ERR_NOASSOC
    window_.Click(0);
    window_.KeyNoWait(VK_RETURN);
    const HWND box = window_.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    const std::wstring text = LiveWindow::MessageBoxText(box);
    EXPECT_NE(text.find(Message(results::NoApplicationMessage(win32::Utf8(Row(0))))),
              std::wstring::npos)
        << text;
    window_.CloseMessageBox(box);
    EXPECT_EQ(window_.shell.Opened(), std::vector<std::wstring>{Row(0)});
}

// The three ways to the context menu; the keyboard's show it by the current row.
struct MenuWay {
    const char* name;
    WORD key;  // 0: a right-click
    unsigned modifiers;
};

void PrintTo(const MenuWay& way, std::ostream* out) { *out << way.name; }

class ContextMenu : public ResultListTest, public ::testing::WithParamInterface<MenuWay> {};

TEST_P(ContextMenu, OffersTheCommandsOnTheCurrentRow) {
    window_.Click(0);
    window_.Click(4);
    if (GetParam().key == 0) {
        window_.RightClick(4);
    } else {
        window_.KeyNoWait(GetParam().key, GetParam().modifiers);
    }
    const HWND menu = window_.WaitForMenu();
    ASSERT_NE(menu, nullptr);
    using Entry = LiveWindow::MenuEntry;
    EXPECT_EQ(LiveWindow::MenuEntries(menu),
              (std::vector<Entry>{{L"&Open", true, true},
                                  {L"Open &With\u2026", true, false},
                                  {L"Open Containing &Folder", true, false},
                                  {L"-"},
                                  {L"&Copy\tCtrl+C", true, false}}));
    RECT row, shown;
    SendMessageA(window_.List(), LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&row));
    MapWindowPoints(window_.List(), nullptr, reinterpret_cast<POINT*>(&row), 2);
    GetWindowRect(menu, &shown);
    EXPECT_GE(shown.top, row.top);
    EXPECT_LE(shown.top, row.bottom + 2);
    window_.KeyNoWait(VK_ESCAPE);
    EXPECT_TRUE(window_.WaitUntilNoMenu());
    EXPECT_EQ(window_.Selected(), std::vector<int>{4});
    EXPECT_TRUE(window_.shell.Opened().empty());

    // F10 alone still goes to the menu bar afterwards.
    window_.KeyNoWait(VK_F10);
    EXPECT_TRUE(WaitUntil([&] { return window_.InMenuMode(); }));
    window_.KeyNoWait(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !window_.InMenuMode(); }));
}

INSTANTIATE_TEST_SUITE_P(ResultList, ContextMenu,
                         ::testing::Values(MenuWay{"RightClick", 0, kNone},
                                           MenuWay{"MenuKey", VK_APPS, kNone},
                                           MenuWay{"ShiftF10", VK_F10, kShift}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultListTest, RightClickOnAnUnselectedRowSelectsOnlyIt) {
    window_.Click(0);
    window_.Key(VK_DOWN, kShift);
    window_.RightClick(3);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    EXPECT_EQ(window_.Selected(), std::vector<int>{3});
    EXPECT_EQ(window_.Current(), 3);
    window_.KeyNoWait(VK_ESCAPE);
    EXPECT_TRUE(window_.WaitUntilNoMenu());
}

TEST_F(ResultListTest, RightClickOnASelectedRowKeepsTheSelection) {
    window_.Click(0);
    window_.Key(VK_DOWN, kShift);
    window_.Key(VK_DOWN, kShift);
    window_.RightClick(1);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    EXPECT_EQ(window_.Selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(window_.Current(), 1);
    window_.KeyNoWait(VK_ESCAPE);
    EXPECT_TRUE(window_.WaitUntilNoMenu());
}

TEST_F(ResultListTest, MenuCommandsActOnTheCurrentRowAndTheSelection) {
    SetClipboardText(L"before");
    window_.Click(0);
    window_.Key(VK_DOWN, kShift);

    window_.KeyNoWait(VK_F10, kShift);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('C'));
    ASSERT_TRUE(WaitUntil([] { return ClipboardText() != L"before"; }));
    EXPECT_EQ(ClipboardText(), Row(0) + L"\r\n" + Row(1));

    window_.KeyNoWait(VK_APPS);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('O'));
    ASSERT_TRUE(WaitUntil([&] { return !window_.shell.Opened().empty(); }));
    EXPECT_EQ(window_.shell.Opened(), std::vector<std::wstring>{Row(1)});

    window_.KeyNoWait(VK_APPS);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('F'));
    // On the selection, not the current row alone: each selected row's folder.
    using Folder = RecordingShell::FolderShown;
    const std::vector<Folder> folders = {{wideRoot_ + L"\\", {Row(0)}},
                                         {wideRoot_ + L"\\\u30C7\u30FC\u30BF\\", {Row(1)}}};
    ASSERT_TRUE(WaitUntil([&] { return window_.shell.FoldersShown().size() >= 2; }));
    EXPECT_EQ(window_.shell.FoldersShown(), folders);
    EXPECT_TRUE(window_.shell.Shown().empty());
    EXPECT_EQ(window_.shell.Opened().size(), 1u);
}

// Open With asks the shell's dialog for the current row; what the dialog answers decides what
// follows: nothing more once it has opened the row or was dismissed, the default application
// where the shell has no such dialog, a message naming the row where it failed.
struct OpenWithCase {
    const char* name;
    long reply;
    bool opensWithDefault;
    bool tells;
};

void PrintTo(const OpenWithCase& c, std::ostream* out) { *out << c.name; }

class OpenWith : public ResultListTest, public ::testing::WithParamInterface<OpenWithCase> {};

TEST_P(OpenWith, AsksTheShellsDialogForTheCurrentRow) {
    window_.shell.openWithReply = GetParam().reply;
    window_.Click(4);
    window_.KeyNoWait(VK_APPS);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('W'));
    ASSERT_TRUE(WaitUntil([&] { return !window_.shell.OpenedWith().empty(); }));
    EXPECT_EQ(window_.shell.OpenedWith(), std::vector<std::wstring>{Row(4)});
    if (GetParam().tells) {
        const HWND box = window_.WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        const std::wstring text = LiveWindow::MessageBoxText(box);
        window_.CloseMessageBox(box);
        EXPECT_NE(text.find(Row(4)), std::wstring::npos) << win32::Utf8(text);
    }
    // Enter is a barrier: once its Open is recorded, whatever Open With did has been done.
    window_.KeyNoWait(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !window_.shell.Opened().empty() &&
                                       window_.shell.Opened().back() == Row(4) &&
                                       window_.shell.Opened().size() >=
                                           (GetParam().opensWithDefault ? 2u : 1u); }));
    EXPECT_EQ(window_.shell.Opened().size(), GetParam().opensWithDefault ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    ResultList, OpenWith,
    ::testing::Values(OpenWithCase{"Opened", S_OK, false, false},
                      OpenWithCase{"Dismissed", HRESULT_FROM_WIN32(ERROR_CANCELLED), false, false},
                      OpenWithCase{"NoDialog", E_NOTIMPL, true, false},
                      OpenWithCase{"Failed", E_FAIL, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu acts on the current row even with nothing selected (Ctrl+click took the only
// selected row out): Copy is off, Open opens the current row.
TEST_F(ResultListTest, WithNothingSelectedTheMenuOpensTheCurrentRowAndCannotCopy) {
    window_.Click(2);
    window_.Click(2, kCtrl);
    ASSERT_TRUE(window_.Selected().empty());
    window_.KeyNoWait(VK_APPS);
    const HWND menu = window_.WaitForMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<LiveWindow::MenuEntry> entries = LiveWindow::MenuEntries(menu);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_FALSE(entries[4].enabled) << "Copy with nothing selected";
    window_.KeyNoWait('O');
    ASSERT_TRUE(WaitUntil([&] { return !window_.shell.Opened().empty(); }));
    EXPECT_EQ(window_.shell.Opened(), std::vector<std::wstring>{wideRoot_ + L"\\sub"});
}

// The menu opens on a row only: a right-click below the rows opens none and leaves the
// current row, which the next key moves on from.
TEST_F(ResultListTest, ARightClickBelowTheRowsOpensNoMenu) {
    window_.Click(2);
    window_.RightClick(8);
    window_.Key(VK_DOWN);
    EXPECT_FALSE(window_.InMenuMode());
    EXPECT_EQ(window_.Current(), 3);
    EXPECT_EQ(window_.Selected(), std::vector<int>{3});
}

TEST_F(ResultListTest, AnEmptyListOpensNoMenu) {
    SendMessageA(window_.List(), LB_RESETCONTENT, 0, 0);
    for (const auto& [key, modifiers] : {std::pair<WORD, unsigned>{VK_APPS, kNone},
                                        std::pair<WORD, unsigned>{VK_F10, kShift}}) {
        window_.Key(key, modifiers);
        EXPECT_FALSE(window_.InMenuMode()) << key;
    }
}

// A name that holds half of a surrogate pair, as the search lists it (WTF-8): the copy and the
// commands convert it back to the very units the search gave, not to U+FFFD.
TEST_F(ResultListTest, HalfASurrogatePairInALineComesBackAsTheSameUnit) {
    window_.AddLines({root_ + "\\half\xED\xA0\x80.txt"});
    const std::wstring searched = wideRoot_ + L"\\half\xD800.txt";
    SetClipboardText(L"before");
    window_.Click(6);
    window_.Key('C', kCtrl);
    ASSERT_TRUE(WaitUntil([] { return ClipboardText() != L"before"; }));
    EXPECT_EQ(ClipboardText(), searched);

    // The file is not there (Wine can make no such name): the message names the path looked
    // for, unit for unit.
    window_.KeyNoWait(VK_RETURN);
    const HWND box = window_.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    const std::wstring text = LiveWindow::MessageBoxText(box);
    window_.CloseMessageBox(box);
    EXPECT_NE(text.find(L"\u201C" + searched + L"\u201D"), std::wstring::npos);
    EXPECT_TRUE(window_.shell.Opened().empty());
}

TEST_F(ResultListTest, OpenContainingFolderOpensTheFolderWhereTheShellCannotSelect) {
    window_.shell.showReply = false;
    window_.Click(1);
    window_.KeyNoWait(VK_APPS);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('F'));
    ASSERT_TRUE(WaitUntil([&] { return !window_.shell.Opened().empty(); }));
    EXPECT_EQ(window_.shell.Shown(), std::vector<std::wstring>{Row(1)});
    EXPECT_EQ(window_.shell.Opened(),
              std::vector<std::wstring>{wideRoot_ + L"\\\u30C7\u30FC\u30BF\\"});
}

// Rows of several folders selected: each folder is shown once, in the order of the
// selection, with its selected entries (a row met twice is one entry); with nothing selected,
// the current row alone.
TEST_F(ResultListTest, OpenContainingFolderShowsEachSelectedRowsFolderOnceWithItsEntries) {
    for (const char* file : {"a/one.txt", "a/two.txt", "b/three.txt", "c/four.txt", "c/five.txt"}) {
        tree_.File(file);
    }
    window_.AddLines({root_ + "\\a\\one.txt", root_ + "\\b\\three.txt", root_ + "\\a\\two.txt",
                      root_ + "\\c\\four.txt", root_ + "\\a\\one.txt", root_ + "\\c\\five.txt"});
    window_.Click(6);
    window_.Key(VK_END, kShift);
    ASSERT_EQ(window_.Selected().size(), 6u);
    window_.KeyNoWait(VK_APPS);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('F'));
    const auto in = [&](const wchar_t* folder) { return wideRoot_ + L"\\" + folder + L"\\"; };
    using Folder = RecordingShell::FolderShown;
    const std::vector<Folder> folders = {
        {in(L"a"), {in(L"a") + L"one.txt", in(L"a") + L"two.txt"}},
        {in(L"b"), {in(L"b") + L"three.txt"}},
        {in(L"c"), {in(L"c") + L"four.txt", in(L"c") + L"five.txt"}}};
    ASSERT_TRUE(WaitUntil([&] { return window_.shell.FoldersShown().size() >= 3; }));
    EXPECT_EQ(window_.shell.FoldersShown(), folders);
    EXPECT_TRUE(window_.shell.Shown().empty());
    EXPECT_TRUE(window_.shell.Opened().empty());

    window_.Click(7);
    window_.Click(7, kCtrl);
    ASSERT_TRUE(window_.Selected().empty());
    window_.KeyNoWait(VK_APPS);
    ASSERT_NE(window_.WaitForMenu(), nullptr);
    ASSERT_TRUE(window_.ChooseFromMenu('F'));
    ASSERT_TRUE(WaitUntil([&] { return !window_.shell.Shown().empty(); }));
    EXPECT_EQ(window_.shell.Shown(), std::vector<std::wstring>{in(L"b") + L"three.txt"});
    EXPECT_EQ(window_.shell.FoldersShown().size(), 3u);
}

// Past the folders shown unasked, the user is asked first, No the default: No shows nothing,
// Yes shows every folder.
TEST_F(ResultListTest, OpenContainingFolderOfManyFoldersAsksFirst) {
    const size_t count = results::kFoldersShownUnasked + 1;
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        const std::string file = "many" + std::to_string(i) + "/entry.txt";
        tree_.File(file);
        lines.push_back(root_ + "\\many" + std::to_string(i) + "\\entry.txt");
    }
    // These rows alone, selected from the first to the last.
    SendMessageW(window_.List(), LB_RESETCONTENT, 0, 0);
    window_.AddLines(lines);
    window_.Key(VK_DOWN);
    window_.Key(VK_END, kShift);
    ASSERT_EQ(window_.Selected().size(), count);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        window_.KeyNoWait(VK_APPS);
        ASSERT_NE(window_.WaitForMenu(), nullptr);
        ASSERT_TRUE(window_.ChooseFromMenu('F'));
        const HWND box = window_.WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        const std::wstring text = LiveWindow::MessageBoxText(box);
        EXPECT_NE(text.find(Message(results::ManyFoldersQuestion(count))), std::wstring::npos)
            << win32::Utf8(text);
        EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
        EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
        EXPECT_TRUE(window_.shell.FoldersShown().empty()) << "shown before the answer";
        if (!yes) {
            // Ctrl+C copies the question with both its buttons, as Windows does.
            SetClipboardText(L"before");
            window_.KeyNoWait('C', kCtrl);
            ASSERT_TRUE(WaitUntil([] { return ClipboardText() != L"before"; }));
            EXPECT_EQ(ClipboardText(), win32::Wide(MessageBoxCopyText(
                                           kFormCaption, results::ManyFoldersQuestion(count),
                                           {"Yes", "No"}, "\r\n")));
        }
        window_.AnswerMessageBox(box, yes ? IDYES : IDNO);
        if (!yes) {
            // Enter is a barrier: once its Open is recorded, the No has been carried out.
            window_.KeyNoWait(VK_RETURN);
            ASSERT_TRUE(WaitUntil([&] { return !window_.shell.Opened().empty(); }));
            EXPECT_TRUE(window_.shell.FoldersShown().empty());
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return window_.shell.FoldersShown().size() >= count; }));
        const std::vector<RecordingShell::FolderShown> shown = window_.shell.FoldersShown();
        ASSERT_EQ(shown.size(), count);
        for (size_t i = 0; i < count; ++i) {
            const std::wstring folder = wideRoot_ + L"\\many" + std::to_wstring(i) + L"\\";
            EXPECT_EQ(shown[i].folder, folder);
            EXPECT_EQ(shown[i].paths, std::vector<std::wstring>{folder + L"entry.txt"});
        }
    }
    EXPECT_TRUE(window_.shell.Shown().empty());
}

TEST_F(ResultListTest, ARowCutAtTheRightEdgeShowsItsWholeLineAsATip) {
    const std::string longName(150, 'n');
    window_.AddLines({root_ + "\\" + longName + ".txt"});
    window_.Hover(0);
    EXPECT_EQ(window_.WaitForTip(std::chrono::milliseconds(1500)).value_or(L""), L"")
        << "a row that fits has no tip";
    window_.Hover(6);
    // In lines where it is wider than the screen.
    std::wstring tip;
    for (const wchar_t unit : window_.WaitForTip(std::chrono::seconds(10)).value_or(L"")) {
        if (unit != L'\r' && unit != L'\n') tip += unit;
    }
    EXPECT_EQ(tip, wideRoot_ + L"\\" + std::wstring(150, L'n') + L".txt");
}

// Rows far longer than a narrow LB_GETTEXT carries (Wine's fails past about 512 characters):
// the tip, the copy, Open and Open Containing Folder read each whole. The row of 600
// characters is a real file, deep in folders, which both commands reach; the longer ones are
// past what any drive holds, and their messages name them whole.
TEST_F(ResultListTest, LongRowsAreReadWholeByTheTipTheCopyAndTheCommands) {
    const std::wstring extended = L"\\\\?\\";
    std::wstring deep = wideRoot_;
    std::vector<std::wstring> folders;
    for (int level = 0; level < 3; ++level) {
        deep += L"\\" + std::wstring(170, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(MakeWideFolder(extended + deep));
        folders.push_back(deep);
    }
    const std::wstring real =
        deep + L"\\" + std::wstring(600 - deep.size() - 5, L'f') + L".txt";
    ASSERT_TRUE(MakeWideFile(extended + real));
    ASSERT_EQ(real.size(), 600u);

    struct Case {
        std::wstring line;
        bool exists;
    };
    std::vector<Case> cases = {{real, true}};
    for (const size_t length : {5000u, 32000u}) {
        const std::wstring folder = wideRoot_ + L"\\gone\\";
        cases.push_back({folder + std::wstring(length - folder.size() - 4, L'n') + L".txt", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        const std::string line = win32::Utf8(c.line);
        window_.AddLines({line});
        const int row = static_cast<int>(SendMessageW(window_.List(), LB_GETCOUNT, 0, 0)) - 1;
        window_.Hover(row);
        // In lines that fit the screen; past the 1023 units a tooltip holds (INFOTIPSIZE),
        // its start and its end, the file name, around an ellipsis.
        std::wstring tip;
        for (const wchar_t unit : window_.WaitForTip(std::chrono::seconds(10)).value_or(L"")) {
            if (unit != L'\r' && unit != L'\n') tip += unit;
        }
        if (c.line.size() <= 1000) {
            EXPECT_EQ(tip, c.line);
        } else {
            const size_t cut = tip.find(L'\u2026');
            ASSERT_NE(cut, std::wstring::npos) << "neither whole nor shortened";
            EXPECT_GT(cut, 100u);
            EXPECT_EQ(tip.substr(0, cut), c.line.substr(0, cut));
            EXPECT_TRUE(c.line.ends_with(tip.substr(cut + 1)));
            EXPECT_TRUE(tip.ends_with(L".txt"));
            EXPECT_LE(tip.size(), 1023u);
        }
        RECT tipFrame{}, work{};
        ASSERT_TRUE(GetWindowRect(window_.Tip(), &tipFrame));
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_GE(tipFrame.left, work.left);
        EXPECT_LE(tipFrame.right, work.right);
        EXPECT_GE(tipFrame.top, work.top);
        EXPECT_LE(tipFrame.bottom, work.bottom);

        SetClipboardText(L"before");
        window_.Click(row);
        window_.Key('C', kCtrl);
        ASSERT_TRUE(WaitUntil([] { return ClipboardText() != L"before"; }));
        EXPECT_EQ(ClipboardText(), c.line);

        // Open from Enter, Open Containing Folder from the menu: each reaches the shell with
        // the whole path, or names it whole in its message.
        for (const bool open : {true, false}) {
            SCOPED_TRACE(open ? "Open" : "Open Containing Folder");
            if (open) {
                window_.KeyNoWait(VK_RETURN);
            } else {
                ASSERT_NE(window_.OpenMenuFromKeyboard(), nullptr);
                ASSERT_TRUE(window_.ChooseFromMenu('F'));
            }
            const auto asked = [&] {
                return open ? window_.shell.Opened() : window_.shell.Shown();
            };
            if (c.exists) {
                ASSERT_TRUE(WaitUntil([&] { return !asked().empty(); }));
                EXPECT_EQ(asked(), std::vector<std::wstring>{c.line});
                continue;
            }
            const HWND box = window_.WaitForMessageBox();
            ASSERT_NE(box, nullptr);
            std::wstring text;
            for (const wchar_t unit : LiveWindow::MessageBoxText(box)) {
                if (unit != L'\r' && unit != L'\n') text += unit;
            }
            window_.CloseMessageBox(box);
            // Wrapped into lines to fit the screen; past what the screen holds, the middle
            // lines give way to an ellipsis.
            const std::wstring message =
                win32::Wide(results::GoneMessage(open ? "open" : "show", line));
            if (text.find(message) == std::wstring::npos) {
                // The box's texts, its button's among them, are read in one.
                const size_t at = text.find(message.substr(0, 20));
                const size_t cut = text.find(L'\u2026', at);
                ASSERT_NE(at, std::wstring::npos);
                ASSERT_NE(cut, std::wstring::npos) << "neither whole nor shortened";
                EXPECT_EQ(text.substr(at, cut - at), message.substr(0, cut - at));
                EXPECT_NE(message.find(text.substr(cut + 1, 200)), std::wstring::npos);
                EXPECT_LT(text.size(), message.size());
            }
        }
    }
    RemoveWideFile(extended + real);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        RemoveWideFolder(extended + *folder);
    }
}

// The row as the screen shows it, a pixel (0x00RRGGBB) at a time.
std::vector<std::uint32_t> RowPixels(HWND list, int row) {
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return {};
    const HDC screen = GetDC(list);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(list, screen);
    return pixels;
}

std::uint32_t Pixel(COLORREF colour) {
    return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

// The row's name as assistive technology reads it from the list's accessible object; nullopt
// where the object names no rows (Wine's oleacc gives a list box no children).
std::optional<std::wstring> AccessibleName(HWND list, int row) {
    IAccessible* accessible = nullptr;
    if (AccessibleObjectFromWindow(list, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible)) != S_OK) {
        return std::nullopt;
    }
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = row + 1;  // children count from 1
    BSTR name = nullptr;
    std::optional<std::wstring> text;
    if (accessible->get_accName(child, &name) == S_OK && name != nullptr) text = name;
    SysFreeString(name);
    accessible->Release();
    return text;
}

// A row wider than the list: the standard list box would show the same folder prefix for
// every row of a deep folder, cut at the edge; each row here shows its own name, while the
// list's string, its accessible name and the copy are the whole line.
TEST_F(ResultListTest, AWideRowShowsItsNameAndIsReadWhole) {
    const std::string folder = root_ + "\\" + std::string(60, 'd') + "\\" + std::string(60, 'e');
    const std::vector<std::string> lines = {folder + "\\alpha.txt", folder + "\\omega.txt",
                                            folder + "\\alpha.txt"};
    window_.AddLines(lines);
    const HWND list = window_.List();
    const auto drawn = [&](int row) { return RowPixels(list, row); };
    WaitUntil([&] { return drawn(6) != drawn(7) && drawn(6) == drawn(8); });
    EXPECT_NE(drawn(6), drawn(7)) << "two names in one folder look alike";
    EXPECT_EQ(drawn(6), drawn(8)) << "one line drawn two ways";

    // Assistive technology names a row of a list box that keeps its strings by its string
    // (LB_GETTEXT); where the system's accessible object names a standard list box's rows,
    // it names these rows so too.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const HWND standard = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 200, 200, nullptr,
                                          nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::wstring whole = win32::Wide(lines[static_cast<size_t>(i)]);
        EXPECT_EQ(win32::RowText(reinterpret_cast<WindowHandle>(list), 6 + i), whole);
        SendMessageW(standard, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(whole.c_str()));
        if (AccessibleName(standard, i).has_value()) {
            EXPECT_EQ(AccessibleName(list, 6 + i), whole);
        } else {
            RecordProperty("accessible_rows", "the system names no list box rows");
        }
    }
    DestroyWindow(standard);
    CoUninitialize();

    SetClipboardText(L"before");
    window_.Click(7);
    window_.Key('C', kCtrl);
    ASSERT_TRUE(WaitUntil([] { return ClipboardText() != L"before"; }));
    EXPECT_EQ(ClipboardText(), win32::Wide(lines[1]));
}

// The highlight and the rest of a row in the system's colours, as the standard list box
// draws them: a short row's right end is background.
TEST_F(ResultListTest, RowsAreDrawnInTheSystemsColours) {
    window_.Click(1);
    const HWND list = window_.List();
    const auto background = [&](int row) {
        RECT rect{};
        SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        const std::vector<std::uint32_t> pixels = RowPixels(list, row);
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        return pixels.empty() ? 0u : pixels[static_cast<size_t>(height / 2 * width + width - 4)];
    };
    WaitUntil([&] { return background(1) == Pixel(GetSysColor(COLOR_HIGHLIGHT)); });
    EXPECT_EQ(background(1), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(background(0), Pixel(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(background(2), Pixel(GetSysColor(COLOR_WINDOW)));

    // The focus frame, dotted over the row's top edge, moves with the current row.
    const auto framed = [&](int row) {
        RECT rect{};
        SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        const std::vector<std::uint32_t> pixels = RowPixels(list, row);
        const auto top = pixels.begin() + std::min<std::ptrdiff_t>(
                                              rect.right - rect.left,
                                              static_cast<std::ptrdiff_t>(pixels.size()));
        return std::any_of(pixels.begin(), top, [](std::uint32_t pixel) {
            return pixel != Pixel(GetSysColor(COLOR_HIGHLIGHT));
        });
    };
    EXPECT_TRUE(framed(1));
    window_.Key(VK_DOWN, kShift);
    WaitUntil([&] { return framed(2) && !framed(1); });
    EXPECT_FALSE(framed(1));
    EXPECT_TRUE(framed(2));
}

// Rows as high as the standard list box makes them in the same font, the list's own and a
// large one set later.
TEST_F(ResultListTest, RowsAreAsHighAsTheStandardListsInItsFont) {
    const HWND list = window_.List();
    LOGFONTW large{};
    large.lfHeight = -30;
    wcscpy(large.lfFaceName, L"Tahoma");
    const HFONT largeFont = CreateFontIndirectW(&large);
    for (const HFONT font : {reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)),
                             largeFont}) {
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        const HWND standard = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 200, 200,
                                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(standard, nullptr);
        SendMessageW(standard, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0),
                  SendMessageW(standard, LB_GETITEMHEIGHT, 0, 0));
        DestroyWindow(standard);
    }
    DeleteObject(largeFont);
}

// What assistive technology reads: the strip's accessible object is named with its text.
TEST(Strip, AssistiveTechnologyReadsItsText) {
    const std::string summary = "Find File(s): 6 items found matching \"*.txt\"";
    LiveWindow window(summary);
    ASSERT_TRUE(WaitUntil([&] {
        char text[256] = {};
        GetWindowTextA(window.Strip(), text, sizeof text);
        return summary == text;
    }));

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IAccessible* strip = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(window.Strip(), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&strip)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(strip->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name ? name : L""), L"Find File(s): 6 items found matching \"*.txt\"");
    SysFreeString(name);
    strip->Release();
    CoUninitialize();
}

}  // namespace
}  // namespace halvory::testing
