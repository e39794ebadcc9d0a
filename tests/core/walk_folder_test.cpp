// The folder walker on real trees: what it counts, the order it visits in, how it stops, and
// how it passes over folders that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/walk_fixture.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

using FolderWalk = WalkFixture;

struct CountCase {
    const char* label;
    std::vector<const char*> files;
    std::vector<const char*> folders;
    std::int64_t expectedFolders;
    std::int64_t expectedFiles;
};

TEST_F(FolderWalk, CountsWhatIsBelowTheStartFolder) {
    const CountCase rows[] = {
        {"two files and a subfolder of three", {"T/a", "T/b", "T/S/c", "T/S/d", "T/S/e"}, {}, 1, 5},
        {"only . and ..", {}, {"T"}, 0, 0},
        {"start folder not counted, files directly in it are", {"T/x", "T/y"}, {}, 0, 2},
        {"dot-folder skipped with all below it",
         {"T/keep", "T/.hidden/f1", "T/.hidden/deep/f2"}, {"T/.hidden/deeper/x"}, 0, 1},
        {"dot-named files count like any file", {"T/.profile", "T/S/.rc"}, {}, 1, 2},
        {"empty folders count", {}, {"T/e1", "T/e2/e3"}, 3, 0},
    };
    for (const CountCase& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string name = "case" + std::to_string(&row - rows);
        for (const char* file : row.files) tree_.File(name + "/" + file);
        for (const char* folder : row.folders) tree_.Folder(name + "/" + folder);
        Count(DrivePath(name + "/T"));
        EXPECT_EQ(State().FolderCount, row.expectedFolders);
        EXPECT_EQ(State().FileCount, row.expectedFiles);
    }
}

TEST_F(FolderWalk, VisitsPreOrderInTheFileSystemsOrder) {
    tree_.Files({"a/1", "a/b/2", "a/b/c/3", "a/d/4", "e/5", "f/g/6", "f/.h/i/7", "f/j/k/l/8"});
    for (int i = 0; i < 25; ++i) tree_.Folder("wide/sub" + std::to_string(i));
    Count("C:\\");
    const std::vector<std::string> expected = ExpectedVisits();
    EXPECT_EQ(Visits(), expected);
    EXPECT_EQ(State().FolderCount, static_cast<std::int64_t>(expected.size()) - 1);
    // One pump per visit, and each visit's pump comes before its folder is read.
    EXPECT_EQ(toolkit_.pumps, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(files_.opened.front(), "C:\\*.*");
}

TEST_F(FolderWalk, StopDuringAVisitsPumpSkipsThatFolderButShowsItsSiblings) {
    tree_.Files({"A/B1/deep/x", "A/B2/y", "A/B3/z", "A/B1/w"});
    const std::vector<std::string> all = ExpectedVisits();
    // Stop at the pump of whichever subfolder of A comes first.
    const auto firstChild = std::find_if(all.begin(), all.end(), [](const std::string& path) {
        return path.rfind("C:\\A\\B", 0) == 0;
    });
    ASSERT_NE(firstChild, all.end());
    const std::string stopAt = *firstChild;
    toolkit_.AtPumpAfterStrip("Searching " + stopAt, [this] { State().Running = false; });

    Count("C:\\");

    const std::vector<std::string> expected = {"C:\\", "C:\\A\\", "C:\\A\\B1\\", "C:\\A\\B2\\",
                                               "C:\\A\\B3\\"};
    std::vector<std::string> visits = Visits();
    // Every folder collected before the stop shows its line once; nothing below is entered.
    std::sort(visits.begin(), visits.end());
    EXPECT_EQ(visits, expected);
    const auto opened = std::find(files_.opened.begin(), files_.opened.end(), stopAt + "*.*");
    EXPECT_EQ(opened, files_.opened.end()) << "the stopped folder was opened";
    EXPECT_EQ(State().FileCount, 0);
}

// A walk that a pump runs, in the middle of another, leaves the other's paths whole: the
// folders after it are visited under their own paths, and both walks' files are counted.
TEST_F(FolderWalk, AWalkRunByAPumpLeavesTheWalkAroundItWhole) {
    tree_.Files({"A/B1/x", "A/B2/y", "A/B2/C/z", "Elsewhere/deeper/w"});
    const std::vector<std::string> all = ExpectedVisits();
    std::vector<std::string> outer;
    std::copy_if(all.begin(), all.end(), std::back_inserter(outer),
                 [](const std::string& path) { return path.rfind("C:\\A\\", 0) == 0; });
    ASSERT_EQ(outer.size(), 4u);
    toolkit_.AtPumpAfterStrip("Searching " + outer[1],
                              [this] { core_.WalkFolder("C:\\Elsewhere\\"); });

    Count("C:\\A\\");

    std::vector<std::string> expected(outer.begin(), outer.begin() + 2);
    expected.insert(expected.end(), {"C:\\Elsewhere\\", "C:\\Elsewhere\\deeper\\"});
    expected.insert(expected.end(), outer.begin() + 2, outer.end());
    EXPECT_EQ(Visits(), expected);
    EXPECT_EQ(State().FileCount, 4);
}

TEST_F(FolderWalk, SymbolicLinkLoopsEnd) {
#ifdef _WIN32
    GTEST_SKIP() << "std::filesystem makes no links here; see tests/win32/linked_tree";
#endif
    tree_.File("A/f");
    fs::create_directory_symlink(tree_.Root() / "A", tree_.Root() / "A/again");
    fs::create_directory_symlink(tree_.Root(), tree_.Root() / "A/root");
    Count("C:\\");
    EXPECT_EQ(State().FolderCount, 1);
    EXPECT_EQ(State().FileCount, 3) << "links count as entries that are not folders";
}

TEST_F(FolderWalk, FolderThatVanishesBeforeItIsEnteredIsEmpty) {
    tree_.Files({"A/gone/x", "A/gone/y/z", "A/kept/w"});
    toolkit_.AtPumpAfterStrip("Searching C:\\A\\gone\\",
                              [this] { fs::remove_all(tree_.Root() / "A/gone"); });
    Count("C:\\");
    EXPECT_EQ(State().FolderCount, 3) << "A, gone and kept were counted when A was read";
    EXPECT_EQ(State().FileCount, 1);
    EXPECT_EQ(Visits().back(), "C:\\A\\kept\\") << "the walk goes on after the vanished folder";
}

TEST_F(FolderWalk, RefusedFolderAndFailingAdvanceEndThatFolderOnly) {
    tree_.Files({"A/r/x", "A/r/sub/y", "A/ok/z", "B/1", "B/2", "B/3", "B/4"});
    files_.FailOpen("C:\\A\\r\\", ERROR_ACCESS_DENIED);
    // Up to three entries of B; which three depends on the file system's order.
    files_.FailAdvanceAfter("C:\\B\\", 3);
    Count("C:\\");
    // A, r, ok, B; nothing below r; of B's six entries (with . and ..) three were read.
    EXPECT_EQ(State().FolderCount, 4);
    EXPECT_GE(State().FileCount, 2);
    EXPECT_LE(State().FileCount, 4);
    const std::vector<std::string> visits = Visits();
    EXPECT_EQ(std::count(visits.begin(), visits.end(), "C:\\A\\r\\sub\\"), 0);
    EXPECT_EQ(std::count(visits.begin(), visits.end(), "C:\\A\\ok\\"), 1);
}

TEST_F(FolderWalk, FindModeCountsNothing) {
    tree_.Files({"A/a.txt", "A/B/b.txt"});
    State().FolderCount = 7;
    State().FileCount = 9;
    Find("C:\\", "*.txt");
    EXPECT_EQ(State().FolderCount, 7);
    EXPECT_EQ(State().FileCount, 9);
}

// Counts past what 16 bits hold, on a tree in memory: on a disk its 33,000 entries take seconds
// to make, and minutes under Wine.
class LargeFolderWalk : public WalkFixture {
protected:
    LargeFolderWalk() : WalkFixture(Drive::InMemory) {}
};

TEST_F(LargeFolderWalk, CountsAFolderWithMoreSubfoldersThanSixteenBitsHold) {
    memory_.NumberedFolders("C:\\many", 33'001, "d");
    Count("C:\\");
    EXPECT_EQ(State().FolderCount, 1 + 33'001);
    EXPECT_EQ(State().FileCount, 0);
    EXPECT_EQ(static_cast<std::int64_t>(Visits().size()), 1 + State().FolderCount)
        << "every one of them is entered";
    EXPECT_EQ(Visits().back(), "C:\\many\\d33000\\");
}

TEST_F(LargeFolderWalk, CountsMoreFilesThanSixteenBitsHold) {
    for (int folder = 0; folder < 100; ++folder) {
        memory_.NumberedFiles("C:\\files\\" + std::to_string(folder), 401);
    }
    Count("C:\\");
    EXPECT_EQ(State().FolderCount, 1 + 100);
    EXPECT_EQ(State().FileCount, 40'100);
}

}  // namespace
}  // namespace halvory::testing
