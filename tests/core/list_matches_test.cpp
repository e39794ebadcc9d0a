// The match lister inside a Find Files walk: the lines it adds, in which order, the pump before
// each match, stopping, and the list's repainting switched off around every folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/walk_fixture.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

using MatchListing = WalkFixture;

// The folder's entries in the file system's order, as the search names them.
std::vector<std::string> EntriesInOrder(const fs::path& folder) {
    // The order of directory_iterator is unspecified, so the tests read it from the same folder
    // instead of assuming names come sorted. It leaves out "." and "..".
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(NarrowName(entry.path()));
    }
    return names;
}

// The lower-case pattern has to match upper-case names, and a folder whose name matches is listed
// like a file.
TEST_F(MatchListing, ListsMatchingFilesAndFoldersInTheFileSystemsOrder) {
    tree_.Files({"A/X.EXE", "A/Y.TXT"});
    tree_.Folder("A/Z.EXE");
    Find("C:\\A\\", "*.exe");
    std::vector<std::string> expected;
    for (const std::string& name : EntriesInOrder(tree_.Root() / "A")) {
        if (name != "Y.TXT") expected.push_back("C:\\A\\" + name);
    }
    // A's own matches, then those of its subfolder Z.EXE (none).
    EXPECT_EQ(toolkit_.listLines, expected);
}

TEST_F(MatchListing, StarDotStarListsDotEntriesBelowTheDriveRootOnly) {
    tree_.File("A/f");
    Find("C:\\", "*.*");
    std::vector<std::string> lines = toolkit_.listLines;
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {"C:\\A", "C:\\A\\.", "C:\\A\\..", "C:\\A\\f"};
    // Whether a drive root has dot entries depends on where the test runs; those of A are expected
    // either way. The list is sorted again because the comparison goes element by element.
    if (DotEntriesAtDriveRoot()) {
        expected.insert(expected.end(), {"C:\\.", "C:\\.."});
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(MatchListing, OnePumpBeforeEachMatch) {
    tree_.Files({"A/1.txt", "A/2.txt", "A/3.txt", "A/other"});
    Find("C:\\A\\", "*.txt");
    EXPECT_EQ(toolkit_.listLines.size(), 3u);
    // The file "other" does not match and so costs no pump: three matches and the visit make four.
    EXPECT_EQ(toolkit_.pumps, 1 + 3) << "one for the visit, one for each match";
    // Each line is added right after a pump.
    for (size_t i = 0; i < toolkit_.log.size(); ++i) {
        if (toolkit_.log[i].rfind("add ", 0) == 0) {
            EXPECT_EQ(toolkit_.log[i - 1], "pump");
        }
    }
}

TEST_F(MatchListing, StopBeforeTheThirdMatchLeavesTwoAndClosesTheSearch) {
    tree_.Files({"A/1.txt", "A/2.txt", "A/3.txt", "A/4.txt", "A/5.txt"});
    // The flag is cleared in the pump that finds two lines listed, the one before the third match,
    // so that match must not be added any more.
    toolkit_.AtPumpWithListCount(2, [this] { State().Running = false; });
    Find("C:\\A\\", "*.txt");
    EXPECT_EQ(toolkit_.listLines.size(), 2u);
    EXPECT_EQ(files_.OpenNow(), 0);
    // The folder's section still ends with the scroll and the repaint.
    ASSERT_GE(toolkit_.log.size(), 2u);
    EXPECT_EQ(toolkit_.log[toolkit_.log.size() - 2], "scroll bottom");
    EXPECT_EQ(toolkit_.log.back(), "redraw 1");
}

// The tree holds a folder without a match, one whose search cannot be opened, and a name in upper
// case that has to match all the same.
TEST_F(MatchListing, EveryVisitedFolderIsScrolledToTheEndWithRepaintingOffAroundIt) {
    tree_.Files({"A/a.txt", "A/none/x.bin", "A/refused/r.txt", "B/b.txt", "B/c.TXT"});
    files_.FailOpen("C:\\A\\refused\\");
    Find("C:\\", "*.txt");

    // Per visit: "strip: Searching P", pump, then redraw 0, adds, scroll bottom, redraw 1.
    int sections = 0;
    // Tracks whether repainting is off: the two redraw entries must alternate, so sections neither
    // nest nor end twice.
    bool inSection = false;
    for (const std::string& entry : toolkit_.log) {
        if (entry == "redraw 0") {
            EXPECT_FALSE(inSection);
            inSection = true;
        } else if (entry == "redraw 1") {
            EXPECT_TRUE(inSection);
            inSection = false;
            ++sections;
        } else if (entry.rfind("add ", 0) == 0) {
            EXPECT_TRUE(inSection) << "a line added while the list repaints: " << entry;
        }
    }
    EXPECT_EQ(sections, static_cast<int>(Visits().size()))
        << "folders with no match and the refused folder are scrolled too";
    // The counts agree only if a folder is scrolled once, whether or not it added lines.
    EXPECT_EQ(std::count(toolkit_.log.begin(), toolkit_.log.end(), "scroll bottom"), sections);
    std::vector<std::string> lines = toolkit_.listLines;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\A\\a.txt", "C:\\B\\b.txt", "C:\\B\\c.TXT"}));
}

TEST_F(MatchListing, FolderMatchesComeBeforeThoseOfItsSubfolders) {
    tree_.Files({"P/Q/q.txt", "P/p.txt", "P/R/r.txt"});
    Find("C:\\P\\", "*.txt");
    // Fatal on failure, since front() and begin() + 1 below need the lines to be there.
    ASSERT_EQ(toolkit_.listLines.size(), 3u);
    EXPECT_EQ(toolkit_.listLines.front(), "C:\\P\\p.txt");
    // Then Q's and R's in the order P's entries came.
    std::vector<std::string> subfolderOrder;
    // Only the order of Q and R matters here; p.txt was checked above and is passed over.
    for (const std::string& name : EntriesInOrder(tree_.Root() / "P")) {
        if (name == "Q") subfolderOrder.push_back("C:\\P\\Q\\q.txt");
        if (name == "R") subfolderOrder.push_back("C:\\P\\R\\r.txt");
    }
    EXPECT_EQ(std::vector<std::string>(toolkit_.listLines.begin() + 1, toolkit_.listLines.end()),
              subfolderOrder);
}

TEST_F(MatchListing, PatternWithAFolderPartListsTheFolderThatWasSearched) {
    tree_.Files({"A/y.txt", "A/sub/x.txt", "A/sub/deeper/z.txt"});
    const struct {
        const char* start;
        const char* pattern;
        std::vector<std::string> lines;
    } rows[] = {
        {"C:\\A\\", "sub\\*.txt", {"C:\\A\\sub\\x.txt"}},
        {"C:\\A\\sub\\", "..\\*.txt", {"C:\\A\\sub\\x.txt", "C:\\A\\y.txt"}},
        {"C:\\A\\", ".\\sub\\deeper\\..\\*.txt", {"C:\\A\\sub\\x.txt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        // The rows share one fixture, so the lines of the row before would otherwise count here.
        toolkit_.listLines.clear();
        Find(row.start, row.pattern);
        std::vector<std::string> lines = toolkit_.listLines;
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, row.lines);
        for (const std::string& line : lines) {
            // Turns a listed line back into a path below the test tree: "C:\A\sub\x.txt" loses its
            // three-character root and becomes "A/sub/x.txt". A line that named the visited folder
            // instead of the searched one would not exist there.
            std::string relative = line.substr(3);
            std::replace(relative.begin(), relative.end(), '\\', '/');
            EXPECT_TRUE(fs::exists(tree_.Root() / fs::u8path(relative))) << line;
        }
    }
}

TEST_F(MatchListing, ProgramEndedInsideAMatchPumpClosesTheSearch) {
    tree_.Files({"A/1.txt", "A/2.txt", "A/3.txt"});
    // The program ends in the pump before the second match, while the folder's search is still
    // open.
    toolkit_.AtPumpWithListCount(1, [this] { toolkit_.EndProgram(); });
    EXPECT_THROW(Find("C:\\A\\", "*.txt"), ProgramEnded);
    EXPECT_EQ(toolkit_.listLines.size(), 1u);
    // The exception leaves the walk early, so the search has to be closed while the stack unwinds.
    EXPECT_EQ(files_.OpenNow(), 0);
}

}  // namespace
}  // namespace halvory::testing
