// The main window and its two commands on the fake toolkit, over real trees mounted as drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/drive_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/faulty_file_search.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFindCaption = "&Find File(s)...";
constexpr const char* kInfoCaption = "&Folder Info...";

class MainWindow : public ::testing::Test {
protected:
    // Drives A:, C: and D: (B: absent), each a tree of its own.
    MainWindow()
        : real_(MakeDriveSearch({{'A', a_.Root()}, {'C', c_.Root()}, {'D', d_.Root()}})),
          files_(*real_),
          form_(files_, toolkit_) {
        form_.Form_Load();
        form_.Form_Resize();
    }
    void TearDown() override {
        EXPECT_LE(files_.MostOpen(), 1);
        EXPECT_EQ(files_.OpenNow(), 0);
    }

    SearchState& State() { return form_.State(); }
    void FindFiles(const std::string& answer) {
        toolkit_.QueueAnswer(answer);
        form_.mnuFindFiles_Click();
    }
    void FolderInfo(const std::string& answer) {
        toolkit_.QueueAnswer(answer);
        form_.mnuFolderInfo_Click();
    }
    std::vector<std::string> Visits() const {
        std::vector<std::string> visits;
        for (const std::string& line : toolkit_.stripHistory) {
            if (line.rfind("Searching ", 0) == 0) visits.push_back(line.substr(10));
        }
        return visits;
    }
    std::string Summary(std::int64_t count, const std::string& pattern) const {
        return "Find File(s): " + std::to_string(count) + " items found matching \"" + pattern +
               "\"";
    }
    std::string Report(std::int64_t folders, std::int64_t files) const {
        return "Total folders: \t" + std::to_string(folders) + "\r\nTotal files: \t" +
               std::to_string(files);
    }

    TempTree a_, c_, d_;
    std::unique_ptr<FileSearch> real_;
    FaultyFileSearch files_;
    FakeToolkit toolkit_;
    Form1 form_;
};

TEST_F(MainWindow, LoadsCentredWithTheListAboveTheStrip) {
    EXPECT_TRUE(toolkit_.scaleModePixels);
    EXPECT_EQ(State().StripHeight, 17);
    EXPECT_EQ(State().ListWindow, FakeToolkit::kListWindow);
    EXPECT_EQ(toolkit_.reservedItems, 30000);
    EXPECT_EQ(toolkit_.reservedBytes, 6000000);
    EXPECT_EQ(toolkit_.formLeft, (1920 - 466) / 2);
    EXPECT_EQ(toolkit_.formTop, 392) << "(1080 - 297) / 2, rounded";
    EXPECT_EQ(toolkit_.listRect.width, 450);
    EXPECT_EQ(toolkit_.listRect.height, 238 - 17);
    EXPECT_EQ(toolkit_.log.back(), "move list 0,0 450x221 repaint");
}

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
    State().FileSpec = "kept";
    form_.Form_KeyDown(vbKeyEscape, 0);
    EXPECT_FALSE(State().Running);
    EXPECT_FALSE(State().FindMode);
    EXPECT_EQ(State().FileSpec, "kept");
    EXPECT_TRUE(toolkit_.prompts.empty());
}

TEST_F(MainWindow, CancelledFindPromptStoresTheEmptyPatternAndChangesNothingElse) {
    c_.File("x.txt");
    FindFiles("*.txt");
    const auto listBefore = toolkit_.listLines;
    const auto stripBefore = toolkit_.stripLines;
    const auto captionsBefore = toolkit_.captions;
    const size_t logBefore = toolkit_.log.size();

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
    toolkit_.AtPump(1, [&] {
        otherDisabledDuringRun = !toolkit_.enabled[MenuCommand::mnuFolderInfo] &&
                                 toolkit_.captions[MenuCommand::mnuFindFiles] == "&Stop!" &&
                                 toolkit_.pointer == MousePointer::Hourglass;
    });
    FindFiles("*.Txt");

    EXPECT_TRUE(otherDisabledDuringRun);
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
    EXPECT_EQ(toolkit_.log.back(), "beep");
}

TEST_F(MainWindow, StopWhileDriveCIsWalkedSkipsDriveDAndStillReports) {
    a_.File("a.txt");
    c_.Files({"c.txt", "s1/x.txt", "s2/y.txt", "s3/z.txt"});
    d_.File("d.txt");
    // Pumps: A:\ visit, a.txt, C:\ visit, c.txt, then the first of C:'s subfolders.
    toolkit_.AtPump(5, [this] { form_.mnuFindFiles_Click(); });
    // A second stop while the stopped walk returns: still no prompt, no second run.
    toolkit_.AtPump(6, [this] { form_.mnuFindFiles_Click(); });
    FindFiles("*.txt");

    EXPECT_EQ(toolkit_.prompts.size(), 1u);
    std::vector<std::string> visits = Visits();
    std::sort(visits.begin(), visits.end());
    EXPECT_EQ(visits, (std::vector<std::string>{"A:\\", "C:\\", "C:\\s1\\", "C:\\s2\\",
                                                "C:\\s3\\"}))
        << "C:'s collected subfolders show once each; D: is not walked";
    EXPECT_EQ(toolkit_.listLines, (std::vector<std::string>{"A:\\a.txt", "C:\\c.txt"}));
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(2, "*.txt")});
    EXPECT_EQ(toolkit_.beeps, 1);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
}

TEST_F(MainWindow, EscapeDuringFindFilesStopsAtTheNextMatch) {
    c_.Files({"1.txt", "2.txt", "3.txt"});
    toolkit_.AtPumpWithListCount(1, [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    FindFiles("*.txt");
    EXPECT_EQ(toolkit_.listLines.size(), 1u);
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(1, "*.txt")});
}

TEST_F(MainWindow, SummaryCountsEveryLinePastSixteenBits) {
    for (int folder = 0; folder < 33; ++folder) {
        const fs::path sub = c_.Folder("many/" + std::to_string(folder));
        for (int i = 0; i < 1'000; ++i) std::ofstream(sub / (std::to_string(i) + ".dat"));
    }
    FindFiles("*.dat");
    EXPECT_EQ(toolkit_.listLines.size(), 33'000u);
    EXPECT_EQ(toolkit_.stripLines, std::vector<std::string>{Summary(33'000, "*.dat")});
}

TEST_F(MainWindow, FolderInfoAnswers) {
    c_.Files({"windows/a", "windows/b", "windows/system/c", "top"});
    struct Row {
        const char* answer;
        // An empty title: nothing at all happens.
        const char* title;
        const char* text;
    };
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
        EXPECT_EQ(toolkit_.prompts.back().prompt, "Enter a valid explicit path:");
        EXPECT_EQ(toolkit_.prompts.back().title, "Folder Info");
        EXPECT_EQ(toolkit_.prompts.back().defaultAnswer, "C:\\");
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
    EXPECT_EQ(toolkit_.messages[0].text, Report(1, 5));
    EXPECT_EQ(toolkit_.messages[0].style, MB_OK);
    EXPECT_TRUE(toolkit_.stripLines.empty()) << "the strip is cleared before the report";
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
    EXPECT_TRUE(toolkit_.enabled[MenuCommand::mnuFindFiles]);
    EXPECT_EQ(toolkit_.pointer, MousePointer::Default);
}

TEST_F(MainWindow, EscapeThenStopInOneFolderInfoRunReportsOnce) {
    c_.Files({"T/x/1", "T/y/2", "T/z/3"});
    toolkit_.AtPumpAfterStrip("Searching C:\\T\\", [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    toolkit_.AtPump(3, [this] { form_.mnuFolderInfo_Click(); });
    FolderInfo("C:\\T");
    EXPECT_EQ(toolkit_.prompts.size(), 1u) << "choosing Stop! never prompts";
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].title, "Folder Info for: C:\\T\\");
    EXPECT_EQ(toolkit_.messages[0].text, Report(0, 0));
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
}

TEST_F(MainWindow, StoppedFolderInfoReportsThePartialCounts) {
    c_.Files({"T/f", "T/A/1", "T/A/2", "T/B/3"});
    std::string second;
    for (const auto& entry : fs::directory_iterator(c_.Root() / "T")) {
        if (entry.is_directory()) second = NarrowName(entry.path());
    }
    // Stop on entering the second subfolder: the first one's files are in, the second's not.
    toolkit_.AtPumpAfterStrip("Searching C:\\T\\" + second + "\\",
                              [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    FolderInfo("C:\\T\\");
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].text, Report(2, second == "A" ? 2 : 3));
}

TEST_F(MainWindow, FolderInfoAfterFindFilesEmptiesTheListAndCountsFromZero) {
    c_.Files({"T/a.txt", "T/S/b.txt"});
    FindFiles("*.txt");
    ASSERT_EQ(toolkit_.listLines.size(), 2u);
    FolderInfo("C:\\T\\");
    EXPECT_TRUE(toolkit_.listLines.empty());
    EXPECT_EQ(toolkit_.messages.back().text, Report(1, 2));
    FolderInfo("C:\\T\\");
    EXPECT_EQ(toolkit_.messages.back().text, Report(1, 2)) << "counts start from zero every run";
}

TEST_F(MainWindow, FolderInfoAfterAStoppedFindFilesRunCountsFiles) {
    c_.Files({"T/a.txt", "T/S/b.txt", "T/S/c.bin"});
    toolkit_.AtPumpAfterStrip("Searching C:\\", [this] { form_.mnuFindFiles_Click(); });
    FindFiles("*.txt");
    EXPECT_FALSE(State().FindMode);
    FolderInfo("C:\\T\\");
    EXPECT_EQ(toolkit_.messages.back().text, Report(1, 3));
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], kFindCaption);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFolderInfo], kInfoCaption);
}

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

TEST_F(MainWindow, ClosingDuringARunEndsItWithoutAReport) {
    c_.Files({"1.txt", "2.txt", "sub/3.txt"});
    toolkit_.AtPumpWithListCount(1, [this] {
        int cancel = 0;
        form_.Form_Unload(cancel);
    });
    EXPECT_THROW(FindFiles("*.txt"), ProgramEnded);
    EXPECT_TRUE(toolkit_.ended);
    EXPECT_EQ(toolkit_.beeps, 0);
    EXPECT_EQ(toolkit_.captions[MenuCommand::mnuFindFiles], "&Stop!") << "no caption restored";
    for (const std::string& line : toolkit_.stripHistory) {
        EXPECT_EQ(line.rfind("Find File(s):", 0), std::string::npos);
    }
}

}  // namespace
}  // namespace halvory::testing
