// A folder too large to keep whole is read in batches, each over the last: every walk lists
// and counts it as it would a small one, the lister's search after the walker's is answered
// from what the batches kept, a search of it during another gets its own read, and no batch
// leaves a descriptor open.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/search_core.h"
#include "platform/posix/folder_listing.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/form_driver.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;
using posix::DriveTable;
using posix::FolderListing;
using posix::PosixFileSearch;

// Names of 100 characters: a record of 120 bytes, so that the folder below takes several
// batches.
std::string LongName(int i, const char* extension) {
    std::string name = "entry-" + std::to_string(100000 + i) + "-";
    name.append(100 - name.size() - 4, 'x');
    return name + extension;
}

class LargeFolder : public ::testing::Test {
protected:
    static constexpr int kEntries = 6'000;
    // Records of 120 bytes: three batches at least.
    static_assert(kEntries * 120 > 2 * FolderListing::kBatchBytes);

    LargeFolder() {
        tree_.File("top.txt");
        for (int i = 0; i < kEntries; ++i) {
            if (i % 1'000 == 500) {
                const std::string folder = LongName(i, ".dir");
                tree_.File("big/" + folder + "/inner.txt");
                subfolders_.push_back(folder);
            } else {
                const std::string name = LongName(i, i % 7 == 0 ? ".txt" : ".dat");
                tree_.File("big/" + name);
                if (i % 7 == 0) bigTxt_.push_back(name);
            }
        }
        drives_.Assign('C', tree_.Root().string());
        files_ = std::make_unique<PosixFileSearch>(drives_);
    }

    // Descriptors open on folders below the drive's root (which the search keeps open).
    size_t OpenBelowTheRoot() const {
        const std::string root = fs::canonical(tree_.Root()).string() + "/";
        size_t open = 0;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            open += fs::read_symlink(fd.path(), error).string().starts_with(root) && !error;
        }
        return open;
    }

    TempTree tree_;
    DriveTable drives_;
    std::unique_ptr<PosixFileSearch> files_;
    std::vector<std::string> bigTxt_;
    std::vector<std::string> subfolders_;
};

// Every run, told where the walk is or not, lists and counts the large folder whole: as a
// subfolder (the lister's pattern known before it is read), as the folder typed (not yet), and
// for a pattern that matches everything.
TEST_F(LargeFolder, EveryRunListsAndCountsItWhole) {
    std::vector<std::string> txtUnderBig;
    for (const std::string& name : bigTxt_) txtUnderBig.push_back("C:\\big\\" + name);
    for (const std::string& folder : subfolders_) {
        txtUnderBig.push_back("C:\\big\\" + folder + "\\inner.txt");
    }
    std::vector<std::string> everyTxt = txtUnderBig;
    everyTxt.push_back("C:\\top.txt");
    struct Case {
        const char* pattern;
        std::vector<std::string> lines;
    } cases[] = {{"*.txt", everyTxt}, {"C:\\big\\*.txt", txtUnderBig}};
    for (const bool told : {true, false}) {
        FormDriver window(*files_);
        window.files.passWhereTheWalkIs = told;
        for (const Case& run : cases) {
            SCOPED_TRACE(std::string(run.pattern) + (told ? ", told" : ", by text"));
            window.FindFiles(run.pattern);
            EXPECT_EQ(Sorted(window.toolkit.listLines), Sorted(run.lines));
        }
        // Each entry of the large folder once, "." and ".." of each folder with them.
        window.FindFiles("C:\\big\\*");
        const std::vector<std::string> lines = window.toolkit.listLines;
        EXPECT_EQ(lines.size(), kEntries + 2 + subfolders_.size() * 3);
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());

        window.FolderInfo("C:\\");
        EXPECT_EQ(window.LastMessage().text,
                  FolderInfoReport(1 + static_cast<int>(subfolders_.size()),
                                   1 + kEntries - static_cast<int>(subfolders_.size()) +
                                       static_cast<int>(subfolders_.size())));
        window.FolderInfo("C:\\big\\");
        EXPECT_EQ(window.LastMessage().text,
                  FolderInfoReport(static_cast<int>(subfolders_.size()), kEntries));
    }
}

// As a drive's root (no "." or ".." there) it is read in batches all the same.
TEST_F(LargeFolder, AsADriveRootToo) {
    DriveTable drives;
    drives.Assign('D', (tree_.Root() / "big").string());
    FormDriver window(std::make_unique<PosixFileSearch>(drives));
    window.FindFiles("D:\\*");
    const std::vector<std::string>& lines = window.toolkit.listLines;
    EXPECT_EQ(lines.size(), kEntries + subfolders_.size() * 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "D:\\."), 0);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
    window.FolderInfo("D:\\");
    EXPECT_EQ(window.LastMessage().text,
              FolderInfoReport(static_cast<int>(subfolders_.size()), kEntries));
}

// Where the walk says it is, the lister's search after the walker's is answered from the
// walker's one read, for the folder typed (every entry kept) and a subfolder (its matches
// kept): a file made between them is not among the matches.
TEST_F(LargeFolder, TheListerIsAnsweredFromTheWalkersRead) {
    const std::vector<std::string> expected = Sorted(bigTxt_);

    files_->EnterFolder("C:\\big\\");
    ASSERT_TRUE(SearchAll(*files_, "C:\\big\\*.*").opened);
    tree_.File("big/made-between.txt");
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\big\\*.txt").names), expected);
    files_->LeaveFolder();
    files_->EndOfWalk();
    fs::remove(tree_.Root() / "big/made-between.txt");

    files_->EnterFolder("C:\\");
    ASSERT_TRUE(SearchAll(*files_, "C:\\*.*").opened);
    EXPECT_EQ(SearchAll(*files_, "C:\\*.txt").names, std::vector<std::string>{"top.txt"});
    files_->EnterFolder("big");
    ASSERT_TRUE(SearchAll(*files_, "C:\\big\\*.*").opened);
    tree_.File("big/made-between.txt");
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\big\\*.txt").names), expected);
    // Another pattern than the one its matches were kept for reads it again.
    const std::vector<std::string> dirs = SearchAll(*files_, "C:\\big\\*.dir").names;
    EXPECT_EQ(Sorted(dirs), Sorted(subfolders_));
    files_->LeaveFolder();
    files_->LeaveFolder();
    files_->EndOfWalk();
    fs::remove(tree_.Root() / "big/made-between.txt");

    // A walk whose lister had not searched before its subfolder was read kept nothing of it:
    // the lister's search reads it again.
    files_->EnterFolder("C:\\");
    ASSERT_TRUE(SearchAll(*files_, "C:\\*.*").opened);
    files_->EnterFolder("big");
    ASSERT_TRUE(SearchAll(*files_, "C:\\big\\*.*").opened);
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\big\\*.txt").names), expected);
    files_->LeaveFolder();
    files_->LeaveFolder();
    files_->EndOfWalk();
}

// A search of the large folder while the walker's is half way through it gets a read of its
// own; the walker's goes on where it was, taken one by one and then in parts, each entry once.
TEST_F(LargeFolder, ASearchDuringTheWalkersReadsItAgain) {
    files_->EnterFolder("C:\\big\\");
    WIN32_FIND_DATA entry{};
    const SearchHandle walker = files_->FindFirstFileA("C:\\big\\*.*", &entry);
    ASSERT_NE(walker, INVALID_HANDLE_VALUE);
    std::vector<std::string> names{std::string(EntryName(entry))};
    for (int i = 0; i < 3'000 && files_->FindNextFileA(walker, &entry); ++i) {
        names.emplace_back(EntryName(entry));
    }
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\big\\*.txt").names), Sorted(bigTxt_));
    bool last = false;
    for (std::span<const FoundEntry> part;
         !last && !(part = files_->FindNextEntries(walker, last)).empty();) {
        for (const FoundEntry& found : part) names.emplace_back(found.name);
    }
    EXPECT_TRUE(files_->FindClose(walker));
    EXPECT_EQ(names.size(), kEntries + 2u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    files_->LeaveFolder();
    files_->EndOfWalk();
}

// The descriptor a batch is read through goes with its search, however far it got, and a run
// stopped inside the folder leaves none open.
TEST_F(LargeFolder, NoBatchLeavesADescriptorOpen) {
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
    for (const int taken : {0, 1, 2'500}) {
        WIN32_FIND_DATA entry{};
        const SearchHandle search = files_->FindFirstFileA("C:\\big\\*", &entry);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        for (int i = 0; i < taken; ++i) files_->FindNextFileA(search, &entry);
        EXPECT_TRUE(files_->FindClose(search));
        EXPECT_EQ(OpenBelowTheRoot(), 0u) << taken;
    }

    FormDriver window(*files_);
    window.toolkit.AtPumpWithListCount(1'000, [&] { window.form.Form_KeyDown(vbKeyEscape, 0); });
    window.FindFiles("C:\\big\\*");
    EXPECT_LT(window.toolkit.listLines.size(), static_cast<size_t>(kEntries));
    EXPECT_EQ(OpenBelowTheRoot(), 0u);
}

// With no descriptor left for reading it in batches, the folder is read whole at once.
TEST_F(LargeFolder, WithoutADescriptorForItsBatchesItIsReadWhole) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The walk holds the drive's root open; one descriptor is left, for the folder itself.
        files_->EnterFolder("C:\\");
        SearchAll(*files_, "C:\\*.*");
        // A descriptor's number is below the limit: the lowest free one is the last.
        const int lowestFree = dup(0);
        close(lowestFree);
        const rlimit limit{static_cast<rlim_t>(lowestFree) + 1, static_cast<rlim_t>(lowestFree) + 1};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
        files_->EnterFolder("big");
        const SearchResult result = SearchAll(*files_, "C:\\big\\*.*");
        _exit(result.names.size() == kEntries + 2u ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace halvory::testing
