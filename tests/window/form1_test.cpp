// The main window and its two commands on the fake toolkit, over real trees mounted as drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/form_driver.h"
#include "tests/support/synthetic_search.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

// The caption the find command must show again once a run has ended or been stopped. During the
// run the same menu item reads "&Stop!", so comparing with this text shows that the caption was
// restored.
constexpr const char* kFindCaption = "&Find File(s)...";
// Folder Info gets back its start caption, so that the two commands never share a mnemonic.
constexpr const char* kInfoCaption = "Folder &Info...";

// Holds three empty temporary trees mounted as drives, and a form driven through the fake toolkit.
// The form exists before a test body starts, so a test adds its files first and then runs a
// command, which reads the trees as they are at that moment. The in-memory test further down does
// not use this fixture.
class MainWindow : public ::testing::Test {
protected:
    // Runs after each test of the fixture, also where a run was stopped, hit a thrown failure or
    // ended the program. At most one search may have been open at a time and none may remain, so a
    // walk has to close a folder's search before it opens the next one.
    void TearDown() override {
        EXPECT_LE(files_.MostOpen(), 1);
        EXPECT_EQ(files_.OpenNow(), 0);
    }

    SearchState& State() { return window_.State(); }
    void FindFiles(const std::string& answer) { window_.FindFiles(answer); }
    void FolderInfo(const std::string& answer) { window_.FolderInfo(answer); }
    std::vector<std::string> Visits() const { return window_.Visits(); }
    std::string Summary(std::int64_t count, const std::string& pattern) const {
        // The expected sentence is built in one place, so the tests pin the count and the pattern
        // as typed and need no change when the wording does.
        return FindSummary(count, pattern);
    }
    std::string Report(std::int64_t folders, std::int64_t files) const {
        return FolderInfoReport(folders, files);
    }

    // Drives A:, C: and D: (B: absent), each a tree of its own.
    TempTree a_, c_, d_;
    // Must stay below the trees, whose roots it takes, and above the references, which bind to its
    // members: C++ initialises members in the order they are declared.
    FormDriver window_{{{'A', a_.Root()}, {'C', c_.Root()}, {'D', d_.Root()}}};
    FaultyFileSearch& files_ = window_.files;
    FakeToolkit& toolkit_ = window_.toolkit;
    Form1& form_ = window_.form;
};

// Calls nothing on the form, because building the driver has already loaded it; the checks read
// what loading left in the fake toolkit.
TEST_F(MainWindow, LoadsCentredWithTheListAboveTheStrip) {
    EXPECT_TRUE(toolkit_.scaleModePixels);
    EXPECT_EQ(State().StripHeight, 17);
    EXPECT_EQ(State().ListWindow, FakeToolkit::kListWindow);
    EXPECT_EQ(toolkit_.reservedItems, 30000);
    EXPECT_EQ(toolkit_.reservedBytes, 6000000);
    // A screen 1920 wide and a form 466 wide leave 1454 pixels, so the left edge is at 727.
    EXPECT_EQ(toolkit_.formLeft, (1920 - 466) / 2);
    // 1080 - 297 leaves 783, and half of that is 391.5. Cutting off the fraction would give 391
    // and fail here.
    EXPECT_EQ(toolkit_.formTop, 392) << "(1080 - 297) / 2, rounded";
    EXPECT_EQ(toolkit_.listRect.width, 450);
    // The client area is 238 high and the strip takes 17 of it, which leaves the 221 that the log
    // line below also shows.
    EXPECT_EQ(toolkit_.listRect.height, 238 - 17);
    EXPECT_EQ(toolkit_.log.back(), "move list 0,0 450x221 repaint");
}

// The list gets the client height less the strip's 17 pixels: 600 gives 583 and 17 gives exactly
// 0. A height of 5 would give -12, which has to be held at 0.
TEST_F(MainWindow, ResizeKeepsTheListAboveTheStripAndNeverBelowZero) {
    const struct {
        int width, height, listHeight;
    } rows[] = {{800, 600, 583}, {100, 17, 0}, {100, 5, 0}, {0, 0, 0}};
    for (const auto& row : rows) {
        toolkit_.clientWidth = row.width;
        toolkit_.clientHeight = row.height;
        form_.Form_Resize();
        EXPECT_EQ(toolkit_.listRect.width, row.width);
        EXPECT_EQ(toolkit_.listRect.height, row.listHeight);
        EXPECT_EQ(toolkit_.listRect.x, 0);
        EXPECT_EQ(toolkit_.listRect.y, 0);
    }
}

TEST_F(MainWindow, EscapeWhileIdleChangesNothing) {
    // A value no run has set, so that any write to the pattern by the key handler would show.
    State().FileSpec = "kept";
    form_.Form_KeyDown(vbKeyEscape, 0);
    EXPECT_FALSE(State().Running);
    EXPECT_FALSE(State().FindMode);
    EXPECT_EQ(State().FileSpec, "kept");
    EXPECT_TRUE(toolkit_.prompts.empty());
}

TEST_F(MainWindow, CancelledFindPromptStoresTheEmptyPatternAndChangesNothingElse) {
    c_.File("x.txt");
    // A real run first, so that the list, the strip and the captions hold something a cancelled
    // prompt could wrongly clear.
    FindFiles("*.txt");
    const auto listBefore = toolkit_.listLines;
    const auto stripBefore = toolkit_.stripLines;
    const auto captionsBefore = toolkit_.captions;
    const size_t logBefore = toolkit_.log.size();

    // An empty answer is how a cancelled prompt reaches the command. The stored pattern is
    // overwritten even so, while the results of the previous run stay on show.
    FindFiles("");
    EXPECT_EQ(State().FileSpec, "");
    EXPECT_EQ(toolkit_.listLines, listBefore);
    EXPECT_EQ(toolkit_.stripLines, stripBefore);
    EXPECT_EQ(toolkit_.captions, captionsBefore);
    EXPECT_EQ(toolkit_.log.size(), logBefore + 1) << "only the prompt";
    const PromptCall& prompt = toolkit_.prompts.back();
    EXPECT_EQ(prompt.title, "Find File(s)");
    EXPECT_EQ(prompt.defaultAnswer, "*.exe");
    EXPECT_EQ(prompt.prompt,
              "Enter a file spec:\r\n\r\nSearching will begin at drive A and continue until no "
              "more drives are found.  Click Stop! at any time.\r\nThe * and ? wildcards can be "
              "used.");
}

TEST_F(MainWindow, FindFilesWalksEveryDriveInOrderThenReportsAndBeeps) {
    a_.File("one.TXT");
    c_.Files({"sub/two.txt", "skip.bin"});
    d_.File("three.txt");
    bool otherDisabledDuringRun = false;
    // The callback runs inside the command, at its first pump, which is the only time the busy
    // state can be seen. It records into a flag that is checked after the run, so a callback that
    // never ran fails the test too.
    toolkit_.AtPump(1, [&] {
        otherDisabledDuringRun = !toolkit_.enabled[MenuCommand::mnuFolderInfo] &&
                                 toolkit_.captions[MenuCommand::mnuFindFiles] == "&Stop!" &&
                                 toolkit_.pointer == MousePointer::Hourglass;
    });
    // The mixed case is deliberate: it has to match both one.TXT and two.txt, and the summary has
    // to repeat it as typed.
    FindFiles("*.Txt");

    EXPECT_TRUE(otherDisabledDuringRun);
    // B: is not mounted, and the walk passes over it to C: instead of ending there.
    EXPECT_EQ(Visits(), (std::vector<std::string>{"A:\\", "C:\\", "C:\\sub\\", "D:\\"}));
    EXPECT_EQ(toolkit_.listLines, (std::vector<std::string>{"A:\\one.TXT", "C:\\sub\\two.txt",
                                                            "D:\\three.txt"}));
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(3, "*.Txt")});
    EXPECT_EQ(toolkit_.beeps, 1);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
    EXPECT_TRUE(toolkit_.enabled[MenuCommand::mnuFolderInfo]);
    EXPECT_EQ(toolkit_.pointer, MousePointer::Default);
    EXPECT_FALSE(State().Running);
    EXPECT_FALSE(State().FindMode);
    // The summary is told once, and the run ends where its results can be used.
    const std::vector<std::string> end(toolkit_.log.end() - 3, toolkit_.log.end());
    // The order matters here: the strip is announced first, then comes the beep, and the focus
    // moves to the results last.
    EXPECT_EQ(end, (std::vector<std::string>{"strip announced", "beep", "focus results"}));
    EXPECT_EQ(toolkit_.announced, std::vector<std::vector<std::string>>{{Summary(3, "*.Txt")}});
}

TEST_F(MainWindow, StopWhileDriveCIsWalkedSkipsDriveDAndStillReports) {
    a_.File("a.txt");
    c_.Files({"c.txt", "s1/x.txt", "s2/y.txt", "s3/z.txt"});
    d_.File("d.txt");
    // Pumps: A:\ visit, a.txt, C:\ visit, c.txt, then the first of C:'s subfolders.
    toolkit_.AtPump(5, [this] { form_.mnuFindFiles_Click(); });
    // A second stop while the stopped walk returns: still no prompt, no second run.
    toolkit_.AtPump(6, [this] { form_.mnuFindFiles_Click(); });
    // Both callbacks click the find command while this call is still running, so the clicks must
    // act as Stop! and not start a search of their own.
    FindFiles("*.txt");

    // The one prompt is from the call above. A click taken for a new command would have added a
    // second.
    EXPECT_EQ(toolkit_.prompts.size(), 1u);
    std::vector<std::string> visits = Visits();
    // The order in which a disk returns subfolders is not fixed, so the visits are sorted before
    // they are compared.
    std::sort(visits.begin(), visits.end());
    EXPECT_EQ(visits, (std::vector<std::string>{"A:\\", "C:\\", "C:\\s1\\", "C:\\s2\\",
                                                "C:\\s3\\"}))
        << "C:'s collected subfolders show once each; D: is not walked";
    // The stop comes on entering the first subfolder, before its files are read, so none of x.txt,
    // y.txt and z.txt is listed.
    EXPECT_EQ(toolkit_.listLines, (std::vector<std::string>{"A:\\a.txt", "C:\\c.txt"}));
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(2, "*.txt")});
    EXPECT_EQ(toolkit_.beeps, 1);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
}

TEST_F(MainWindow, EscapeDuringFindFilesStopsAtTheNextMatch) {
    c_.Files({"1.txt", "2.txt", "3.txt"});
    // Tied to the list's length and not to a pump number: Escape arrives as soon as one match is
    // shown. Any of the three files may come first, so only the count is checked below.
    toolkit_.AtPumpWithListCount(1, [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    FindFiles("*.txt");
    EXPECT_EQ(toolkit_.listLines.size(), 1u);
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(1, "*.txt")});
}

// The letter after the caption's ampersand: the command's keyboard mnemonic.
char Mnemonic(const std::string& caption) {
    const size_t amp = caption.find('&');
    // Gives '\0' when there is no ampersand or nothing follows it, so the index below stays inside
    // the string. "Folder &Info..." gives 'I'. The cast to unsigned char is needed because toupper
    // is undefined for negative values other than EOF.
    return amp == std::string::npos || amp + 1 >= caption.size()
               ? '\0'
               : static_cast<char>(std::toupper(static_cast<unsigned char>(caption[amp + 1])));
}

TEST_F(MainWindow, AfterARunOfEachCommandTheirMnemonicsDiffer) {
    c_.Files({"T/a.txt"});
    FindFiles("*.txt");
    FolderInfo("C:\\T\\");
    // Find runs again after Folder Info, so both captions have been through a change and a
    // restore, and through a run of the other command, before they are compared.
    FindFiles("*.txt");
    EXPECT_EQ(Mnemonic(toolkit_.captions[MenuCommand::mnuFindFiles]), 'F');
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], "Folder &Info...");
    EXPECT_EQ(Mnemonic(toolkit_.captions[MenuCommand::mnuFolderInfo]), 'I');
}

// The file or folder a result line names, on the test drives.
fs::path OnDisk(const std::string& line, const std::map<char, fs::path>& roots) {
    // For "C:\a\x.txt" the letter C picks the root, the three characters "C:\" are dropped, and
    // "a\x.txt" becomes "a/x.txt" below that root. A letter that is not in the map, or a line
    // shorter than three characters, throws and fails the test.
    fs::path path = roots.at(line.at(0));
    std::string rest = line.substr(3);
    for (char& c : rest) {
        // On a POSIX system a backslash is an ordinary character in a name, so the path would not
        // be split into folders without this.
        if (c == '\\') c = '/';
    }
    return rest.empty() ? path : path / fs::u8path(rest);
}

TEST_F(MainWindow, PatternsWithAFolderPartListRealPaths) {
    a_.File("sub/q.txt");
    c_.Files({"top.txt", "a/x.txt", "a/z.md", "a/sub/y.txt", "b/sub/w.txt", "etc/one.conf",
              "etc/ssh/two.conf", "etc/.hidden/three.conf"});
    d_.File("d.txt");
    const std::map<char, fs::path> roots = {{'A', a_.Root()}, {'C', c_.Root()}, {'D', d_.Root()}};
    using Lines = std::vector<std::string>;
    const Lines allDrives = {"A:\\", "C:\\", "D:\\"};
    const Lines etc = {"C:\\etc\\", "C:\\etc\\ssh\\"};
    const Lines wholeC = {"C:\\", "C:\\a\\", "C:\\a\\sub\\", "C:\\b\\", "C:\\b\\sub\\",
                          "C:\\etc\\", "C:\\etc\\ssh\\"};
    const struct Row {
        const char* pattern;
        Lines lines;
        // The folders walked: every drive's roots (and the rest), or exactly these.
        Lines walked;
        // Chooses how the walk is checked. True compares only the drive roots visited, in order;
        // false compares the complete set of folders, so that one folder too many fails the row.
        bool everyDrive;
    } rows[] = {
        // Searched from every folder of every drive, as typed; each line the folder searched.
        {"sub\\*.txt", {"A:\\sub\\q.txt", "C:\\a\\sub\\y.txt", "C:\\b\\sub\\w.txt"}, allDrives,
         true},
        {".\\sub\\.\\*.txt", {"A:\\sub\\q.txt", "C:\\a\\sub\\y.txt", "C:\\b\\sub\\w.txt"},
         allDrives, true},
        {"..\\*.md", {"C:\\a\\z.md"}, allDrives, true},
        {"sub\\..\\x.txt", {"C:\\a\\x.txt"}, allDrives, true},
        // ".." never climbs above a drive's root: from C:\ itself it stays there.
        {"..\\top.txt", {"C:\\top.txt", "C:\\top.txt", "C:\\top.txt", "C:\\top.txt"}, allDrives,
         true},
        // Only under the hidden folder's own name is it searched.
        {".hidden\\*.conf", {"C:\\etc\\.hidden\\three.conf"}, allDrives, true},
        // A drive names where to look: that folder and all below it, nothing else.
        {"C:\\etc\\*.conf", {"C:\\etc\\one.conf", "C:\\etc\\ssh\\two.conf"}, etc, false},
        {"c:\\etc\\*.CONF", {"C:\\etc\\one.conf", "C:\\etc\\ssh\\two.conf"}, etc, false},
        {"C:\\etc\\ssh\\..\\.\\*.conf", {"C:\\etc\\one.conf", "C:\\etc\\ssh\\two.conf"}, etc,
         false},
        {"C:\\..\\..\\etc\\*.conf", {"C:\\etc\\one.conf", "C:\\etc\\ssh\\two.conf"}, etc, false},
        {"C:\\etc\\\\ssh\\*.conf", {"C:\\etc\\ssh\\two.conf"}, {"C:\\etc\\ssh\\"}, false},
        {"C:\\etc\\ssh\\", {}, {"C:\\etc\\ssh\\"}, false},
        {"C:*.txt", {"C:\\top.txt", "C:\\a\\x.txt", "C:\\a\\sub\\y.txt", "C:\\b\\sub\\w.txt"},
         wholeC, false},
        {"C:\\*.txt", {"C:\\top.txt", "C:\\a\\x.txt", "C:\\a\\sub\\y.txt", "C:\\b\\sub\\w.txt"},
         wholeC, false},
        // Relative to the folder named: its subfolder's entries, under their true path.
        {"C:\\a\\sub\\*.txt", {"C:\\a\\sub\\y.txt"}, {"C:\\a\\sub\\"}, false},
        {"D:\\*.txt", {"D:\\d.txt"}, {"D:\\"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        // The strip's history keeps growing from row to row, so the walk of this row starts at
        // this index.
        const size_t historyBefore = toolkit_.stripHistory.size();
        FindFiles(row.pattern);
        std::vector<std::string> walked;
        for (size_t i = historyBefore; i < toolkit_.stripHistory.size(); ++i) {
            const std::string& line = toolkit_.stripHistory[i];
            // rfind with position 0 tests whether the line starts with "Searching ". That prefix
            // is ten characters long, so substr(10) leaves just the folder.
            if (line.rfind("Searching ", 0) == 0) walked.push_back(line.substr(10));
        }
        if (row.everyDrive) {
            std::vector<std::string> roots;
            for (const std::string& folder : walked) {
                // A drive root such as "C:\" has exactly three characters, and a folder below it
                // has more.
                if (folder.size() == 3) roots.push_back(folder);
            }
            EXPECT_EQ(roots, row.walked);
        } else {
            // Must be an ASSERT, since front() on an empty vector is undefined.
            ASSERT_FALSE(walked.empty());
            // Checked before the sort, which loses the order: a walk limited to one drive has to
            // begin at the folder the pattern names.
            EXPECT_EQ(walked.front(), row.walked.front()) << "the first line on the strip";
            std::sort(walked.begin(), walked.end());
            EXPECT_EQ(walked, row.walked);
        }
        std::vector<std::string> lines = toolkit_.listLines;
        std::sort(lines.begin(), lines.end());
        Lines expected = row.lines;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        for (const std::string& line : lines) {
            EXPECT_TRUE(fs::exists(OnDisk(line, roots))) << line << " does not exist";
        }
        EXPECT_EQ(toolkit_.stripLines,
                  std::vector<std::string>{Summary(static_cast<std::int64_t>(lines.size()),
                                                   row.pattern)})
            << "the pattern as typed";
        EXPECT_EQ(State().FileSpec, row.pattern);
        EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
        // A pattern that matches nothing, such as "C:\etc\ssh\" with no name after the folder, is
        // still a valid run and ends with a summary, not a message box.
        EXPECT_TRUE(toolkit_.messages.empty());
    }
}

TEST_F(MainWindow, DrivePatternListsExactlyTheFolderTreesMatches) {
    c_.Files({"fixture/a.txt", "fixture/b.TXT", "fixture/c.md", "fixture/deep/er/d.txt",
              "fixture/.dot/e.txt", "outside.txt", "other/f.txt"});
    a_.File("fixture/g.txt");
    d_.File("h.txt");
    FindFiles("C:\\fixture\\*.txt");

    std::vector<std::string> expected;
    // Builds the expected list from the disk with the standard library alone, so the result is
    // compared with a second, independent walk of the same tree.
    for (auto it = fs::recursive_directory_iterator(c_.Root() / "fixture");
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = NarrowName(it->path());
        if (it->is_directory() && name[0] == '.') {
            // Keeps the iterator out of .dot, so e.txt is not expected; the search does not enter
            // such folders by itself.
            it.disable_recursion_pending();
            continue;
        }
        std::string extension = it->path().extension().string();
        // Lowers the extension so that b.TXT counts as a match, as it does in the search.
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (!it->is_regular_file() || extension != ".txt") continue;
        // The path relative to the drive's root is put after "C:\", so fixture/deep/er/d.txt
        // becomes C:\fixture\deep\er\d.txt once the slashes are turned.
        std::string line = "C:\\" + fs::relative(it->path(), c_.Root()).generic_string();
        std::replace(line.begin(), line.end(), '/', '\\');
        expected.push_back(line);
    }
    // These are a.txt, b.TXT and deep/er/d.txt. The fixed number keeps the test from passing with
    // two empty lists.
    ASSERT_EQ(expected.size(), 3u);
    std::vector<std::string> lines = toolkit_.listLines;
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    ASSERT_FALSE(toolkit_.stripHistory.empty());
    EXPECT_EQ(toolkit_.stripHistory.front(), "Searching C:\\fixture\\");
    EXPECT_EQ(toolkit_.stripLines,
              std::vector<std::string>{Summary(3, "C:\\fixture\\*.txt")});
    EXPECT_EQ(toolkit_.beeps, 1);
}

TEST_F(MainWindow, DrivePatternOnAFolderThatCannotBeReadIsAnInvalidPath) {
    c_.File("locked/x.txt");
    // The folder exists but opening it fails, and the user has to get the same box as for a folder
    // that is not there.
    files_.FailOpen("C:\\locked\\", ERROR_ACCESS_DENIED);
    const struct {
        const char* pattern;
        const char* text;
    } rows[] = {
        {"C:\\NoSuchFolder\\*.txt", "C:\\NoSuchFolder\\"},
        {"c:\\nosuch\\..\\NoSuchFolder\\x", "C:\\NoSuchFolder\\"},
        {"C:\\locked\\*.txt", "C:\\locked\\"},
        {"B:\\*.txt", "B:\\"},
        {"1:*", "1:\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        const size_t messagesBefore = toolkit_.messages.size();
        const size_t logBefore = toolkit_.log.size();
        FindFiles(row.pattern);
        ASSERT_EQ(toolkit_.messages.size(), messagesBefore + 1);
        EXPECT_EQ(toolkit_.messages.back().title, "Path is invalid");
        // The box shows the folder as worked out, not as typed: in the second row "nosuch\.."
        // cancels out, the drive letter becomes a capital and the name part "x" is dropped.
        EXPECT_EQ(toolkit_.messages.back().text, row.text);
        EXPECT_EQ(toolkit_.messages.back().style, MB_ICONINFORMATION);
        EXPECT_EQ(toolkit_.log.size(), logBefore + 2) << "the prompt and the box, no run";
        // The pattern is stored even when its folder is refused.
        EXPECT_EQ(State().FileSpec, row.pattern);
    }
    EXPECT_TRUE(Visits().empty());
    EXPECT_EQ(toolkit_.beeps, 0);
}

// On a tree in memory: its 33,000 files take seconds to make on a disk, and minutes under Wine.
// tests/posix makes them on a disk once.
TEST(MainWindowInMemory, SummaryCountsEveryLinePastSixteenBits) {
    SyntheticSearch drives;
    // 33 folders of 1,000 files make 33,000 matches, just past 32,767, the largest signed 16-bit
    // number.
    for (int folder = 0; folder < 33; ++folder) {
        drives.NumberedFiles("C:\\many\\" + std::to_string(folder), 1'000, ".dat");
    }
    // Files the pattern does not match, so a summary that counted everything it met would read
    // 33,010.
    drives.NumberedFiles("C:\\many", 10, ".txt");
    FormDriver window(drives);
    window.FindFiles("*.dat");
    EXPECT_EQ(window.toolkit.listLines.size(), 33'000u);
    EXPECT_EQ(window.toolkit.stripLines, std::vector<std::string>{FindSummary(33'000, "*.dat")});
    // This test does not use the fixture, so its TearDown does not run and the check for open
    // searches is repeated here.
    EXPECT_EQ(window.files.OpenNow(), 0);
}

TEST_F(MainWindow, FolderInfoAnswers) {
    c_.Files({"windows/a", "windows/b", "windows/system/c", "top"});
    struct Row {
        const char* answer;
        // An empty title: nothing at all happens.
        const char* title;
        const char* text;
    };
    // For "C:" the folders are windows and system, and the files are a, b, c and top. For
    // "c:\windows" only system counts as a folder, because the folder asked about is not counted
    // itself. A missing final backslash is added, and the drive letter keeps the case it was typed
    // in.
    const Row rows[] = {
        {"C:", "Folder Info for: C:\\", "Total folders: \t2\r\nTotal files: \t4"},
        {"c:\\windows", "Folder Info for: c:\\windows\\",
         "Total folders: \t1\r\nTotal files: \t3"},
        {"C:\\NoSuchFolder", "Path is invalid", "C:\\NoSuchFolder\\"},
        {"1:\\", "Path is invalid", "1:\\"},
        {"\\\\server\\share", "", ""},
        {"C", "", ""},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        const size_t messagesBefore = toolkit_.messages.size();
        const size_t visitsBefore = Visits().size();
        const auto captionsBefore = toolkit_.captions;
        FolderInfo(row.answer);
        // Checked before the rows split up: the prompt appears for every answer, also for those
        // that are then ignored.
        EXPECT_EQ(toolkit_.prompts.back().prompt, "Enter a valid explicit path:");
        EXPECT_EQ(toolkit_.prompts.back().title, "Folder Info");
        EXPECT_EQ(toolkit_.prompts.back().defaultAnswer, "C:\\");
        // A network path, a lone letter and an empty answer end the command silently: no box, no
        // walk and no caption change.
        if (std::string(row.title).empty()) {
            EXPECT_EQ(toolkit_.messages.size(), messagesBefore);
            EXPECT_EQ(Visits().size(), visitsBefore);
            EXPECT_EQ(toolkit_.captions, captionsBefore);
            continue;
        }
        ASSERT_EQ(toolkit_.messages.size(), messagesBefore + 1);
        const MessageCall& message = toolkit_.messages.back();
        EXPECT_EQ(message.title, row.title);
        EXPECT_EQ(message.text, row.text);
        const bool invalid = std::string(row.title) == "Path is invalid";
        EXPECT_EQ(message.style, invalid ? MB_ICONINFORMATION : MB_OK);
        if (invalid) {
            EXPECT_EQ(Visits().size(), visitsBefore) << "no walk";
        }
        if (invalid) {
            // The caption may change only once a walk starts, so a refused path has to leave it as
            // it was.
            EXPECT_EQ(toolkit_.captions, captionsBefore);
        } else {
            EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
        }
    }
}

TEST_F(MainWindow, FolderInfoCountsTheTwoFilesAndSubfolderOfThreeTree) {
    c_.Files({"T/a", "T/b", "T/S/c", "T/S/d", "T/S/e"});
    bool findDisabledDuringRun = false;
    toolkit_.AtPump(1, [&] {
        findDisabledDuringRun = !toolkit_.enabled[MenuCommand::mnuFindFiles] &&
                                toolkit_.captions[MenuCommand::mnuFolderInfo] == "&Stop!";
    });
    FolderInfo("C:\\T\\");
    EXPECT_TRUE(findDisabledDuringRun);
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].title, "Folder Info for: C:\\T\\");
    // S is the one folder counted. The files are two in T and three in S, which makes five.
    EXPECT_EQ(toolkit_.messages[0].text, Report(1, 5));
    EXPECT_EQ(toolkit_.messages[0].style, MB_OK);
    EXPECT_TRUE(toolkit_.stripLines.empty()) << "the strip is cleared before the report";
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
    EXPECT_TRUE(toolkit_.enabled[MenuCommand::mnuFindFiles]);
    EXPECT_EQ(toolkit_.pointer, MousePointer::Default);
    // Once the report is closed the focus is in the list; nothing is announced on the strip.
    EXPECT_EQ(toolkit_.log.back(), "focus results");
    EXPECT_EQ(toolkit_.log[toolkit_.log.size() - 2].rfind("message", 0), 0u);
    EXPECT_TRUE(toolkit_.announced.empty());
}

TEST_F(MainWindow, EscapeThenStopInOneFolderInfoRunReportsOnce) {
    c_.Files({"T/x/1", "T/y/2", "T/z/3"});
    // Pumps: C:\T\ (which collects x, y and z), then its first subfolder, where Escape stops
    // the walk; the two others still show their lines while it returns, and the second request
    // comes at the first of them.
    toolkit_.AtPump(2, [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    bool stillReturning = false;
    toolkit_.AtPump(3, [&] {
        stillReturning = !State().Running &&
                         toolkit_.captions[MenuCommand::mnuFolderInfo] == "&Stop!" &&
                         toolkit_.stripLines.back().rfind("Searching C:\\T\\", 0) == 0;
        // The walk has stopped but the command has not finished, and its caption still reads
        // "&Stop!". A click at this point must do nothing more: a new prompt or a second report
        // would show in the counts below.
        form_.mnuFolderInfo_Click();
    });
    FolderInfo("C:\\T");
    EXPECT_TRUE(stillReturning) << "the second request came after the walk had returned";
    EXPECT_EQ(toolkit_.pumps, 4) << "T and its three subfolders, one pump each";
    EXPECT_EQ(toolkit_.prompts.size(), 1u) << "choosing Stop! never prompts";
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].title, "Folder Info for: C:\\T\\");
    EXPECT_EQ(toolkit_.messages[0].text, Report(3, 0)) << "T's subfolders were counted as read";
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
}

TEST_F(MainWindow, StoppedFolderInfoReportsThePartialCounts) {
    c_.Files({"T/f", "T/A/1", "T/A/2", "T/B/3"});
    std::string second;
    for (const auto& entry : fs::directory_iterator(c_.Root() / "T")) {
        // Ends up as the last subfolder the disk returns, since each one overwrites the one
        // before. The test relies on the walk meeting A and B in this same order.
        if (entry.is_directory()) second = NarrowName(entry.path());
    }
    // Stop on entering the second subfolder: the first one's files are in, the second's not.
    toolkit_.AtPumpAfterStrip("Searching C:\\T\\" + second + "\\",
                              [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    FolderInfo("C:\\T\\");
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    // Both subfolders are counted when T is read, hence 2. If A is second, the files are T/f and
    // B's single one, 2 in all; if B is second, they are T/f and A's two, 3 in all.
    EXPECT_EQ(toolkit_.messages[0].text, Report(2, second == "A" ? 2 : 3));
}

TEST_F(MainWindow, FolderInfoAfterFindFilesEmptiesTheListAndCountsFromZero) {
    c_.Files({"T/a.txt", "T/S/b.txt"});
    FindFiles("*.txt");
    ASSERT_EQ(toolkit_.listLines.size(), 2u);
    FolderInfo("C:\\T\\");
    EXPECT_TRUE(toolkit_.listLines.empty());
    EXPECT_EQ(toolkit_.messages.back().text, Report(1, 2));
    // The same run again: counters that were not reset would now give 2 folders and 4 files.
    FolderInfo("C:\\T\\");
    EXPECT_EQ(toolkit_.messages.back().text, Report(1, 2)) << "counts start from zero every run";
}

TEST_F(MainWindow, FolderInfoAfterAStoppedFindFilesRunCountsFiles) {
    c_.Files({"T/a.txt", "T/S/b.txt", "T/S/c.bin"});
    toolkit_.AtPumpAfterStrip("Searching C:\\", [this] { form_.mnuFindFiles_Click(); });
    FindFiles("*.txt");
    // Both commands work on the same state, so a stopped find run has to clear its mode before
    // Folder Info uses it.
    EXPECT_FALSE(State().FindMode);
    FolderInfo("C:\\T\\");
    // c.bin is among the three files, which shows that the earlier "*.txt" no longer filters
    // anything.
    EXPECT_EQ(toolkit_.messages.back().text, Report(1, 3));
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
}

// Nothing is put on A:, so the folder opens but holds no files or subfolders. That has to be
// reported as zeros and not taken for an invalid path.
TEST_F(MainWindow, FolderInfoOnAnEmptyReadableDriveRootReportsZeros) {
    FolderInfo("A:\\");
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    if (DotEntriesAtDriveRoot()) {
        // The stand-in root has "." and "..": the check passes as on any folder.
        EXPECT_EQ(toolkit_.messages[0].text, Report(0, 0));
        return;
    }
    EXPECT_EQ(toolkit_.messages[0].title, "Folder Info for: A:\\");
    EXPECT_EQ(toolkit_.messages[0].text, Report(0, 0));
}

TEST_F(MainWindow, UnreadableFolderIsAnInvalidPath) {
    c_.File("locked/x");
    files_.FailOpen("C:\\locked\\", ERROR_ACCESS_DENIED);
    FolderInfo("C:\\locked");
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].title, "Path is invalid");
    EXPECT_EQ(toolkit_.messages[0].text, "C:\\locked\\");
}

TEST_F(MainWindow, AllocationFailureAbandonsTheDrivesWalkAndTheRunGoesOn) {
    a_.File("a.txt");
    c_.Files({"c.txt", "full/x.txt", "full/deeper/y.txt"});
    d_.File("d.txt");
    files_.ThrowOnAdvance("C:\\full\\");
    FindFiles("*.txt");
    // C:'s walk ends at C:\full\, with its search closed (checked at the end of every test);
    // D: is walked and the run reports.
    EXPECT_EQ(Visits(), (std::vector<std::string>{"A:\\", "C:\\", "C:\\full\\", "D:\\"}));
    EXPECT_EQ(toolkit_.listLines,
              (std::vector<std::string>{"A:\\a.txt", "C:\\c.txt", "D:\\d.txt"}));
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(3, "*.txt")});
    EXPECT_EQ(toolkit_.beeps, 1);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
    EXPECT_TRUE(toolkit_.enabled[MenuCommand::mnuFolderInfo]);
    EXPECT_FALSE(State().Running);
    EXPECT_FALSE(State().FindMode);

    // The failure is still set up, so Folder Info meets it in the same folder and must still end
    // with a report and a restored window.
    FolderInfo("C:\\");
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].title, "Folder Info for: C:\\");
    // C:\ was read whole (1 folder, 1 file); full's first entry may or may not be its folder.
    const std::string& text = toolkit_.messages[0].text;
    // The base is the folder full and the file c.txt. If full's first entry was counted before the
    // failure, it adds one folder (deeper) or one file (x.txt), depending on the disk's order.
    EXPECT_TRUE(text == Report(1, 1) || text == Report(2, 1) || text == Report(1, 2)) << text;
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
    EXPECT_EQ(toolkit_.pointer, MousePointer::Default);
}

TEST_F(MainWindow, ClosingDuringARunEndsItWithoutAReport) {
    c_.Files({"1.txt", "2.txt", "sub/3.txt"});
    toolkit_.AtPumpWithListCount(1, [this] {
        int cancel = 0;
        // Unloads the form from inside the running search, as when the user closes the window
        // after the first match.
        form_.Form_Unload(cancel);
    });
    // The fake ends the program by throwing, which unwinds through the running command. TearDown
    // then checks that the open search was closed on the way out.
    EXPECT_THROW(FindFiles("*.txt"), ProgramEnded);
    EXPECT_TRUE(toolkit_.ended);
    EXPECT_EQ(toolkit_.beeps, 0);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], "&Stop!") << "no caption restored";
    // Goes through the strip's whole history and not just its last lines, so a summary that was
    // shown and then replaced would be found too.
    for (const std::string& line : toolkit_.stripHistory) {
        EXPECT_EQ(line.rfind("Find File(s):", 0), std::string::npos);
    }
}

}  // namespace
}  // namespace halvory::testing
