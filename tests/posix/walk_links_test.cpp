// Links and the walk: a folder swapped for a link while a walk runs is never followed, while a
// typed folder (the Folder Info answer, a pattern's folder part) goes through ordinary links
// as cd does, but never through a magic link of /proc.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_file_search.h"
#include "tests/support/form_driver.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;
using posix::DriveTable;
using posix::PosixFileSearch;

// The drive path of a folder on the machine's own drive C:, where C:\ is "/".
std::string OnMachineDrive(const fs::path& folder) {
    std::string path = "C:" + folder.string() + "\\";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The main window on the POSIX search of the given drives.
class Window : public FormDriver {
public:
    explicit Window(DriveTable drives)
        : FormDriver(std::make_unique<PosixFileSearch>(std::move(drives))) {}
};

DriveTable DriveOn(const fs::path& root) {
    DriveTable drives;
    drives.Assign('C', root.string());
    return drives;
}

// 20 folders of 2 files, each with 10 subfolders of 3 files; and outside the drive a folder
// whose files would show that a walk had left it.
class SwappedForLinks : public ::testing::Test {
protected:
    static constexpr int kTop = 20, kSub = 10;
    static constexpr std::int64_t kFolders = kTop + kTop * kSub;
    static constexpr std::int64_t kFiles = kTop * 2 + kTop * kSub * 3;

    SwappedForLinks() {
        for (int t = 0; t < kTop; ++t) {
            const std::string top = "t" + std::to_string(t);
            tree_.File(top + "/a.txt");
            tree_.File(top + "/b.txt");
            folders_.push_back(tree_.Root() / top);
            for (int s = 0; s < kSub; ++s) {
                const std::string sub = top + "/s" + std::to_string(s);
                for (const char* file : {"/x.txt", "/y.txt", "/z.txt"}) tree_.File(sub + file);
                folders_.push_back(tree_.Root() / sub);
            }
        }
        for (int i = 0; i < 50; ++i) {
            for (int j = 0; j < 20; ++j) {
                outside_.File("o/" + std::to_string(i) + "/outside-only-" + std::to_string(j) +
                              ".txt");
            }
        }
    }

    // Until stopped: a folder moved away under a hidden name and a link to the outside folder
    // put in its place, then put back, one folder after another in random order.
    void Mutate(std::atomic<bool>& stop, std::atomic<long>& swaps) {
        std::mt19937 random(9);
        const std::string target = (outside_.Root() / "o").string();
        while (!stop) {
            const fs::path& folder = folders_[random() % folders_.size()];
            const fs::path away = folder.parent_path() / (".away-" + folder.filename().string());
            if (rename(folder.c_str(), away.c_str()) != 0) continue;
            if (symlink(target.c_str(), folder.c_str()) == 0) {
                ++swaps;
                std::this_thread::yield();
                unlink(folder.c_str());
            }
            rename(away.c_str(), folder.c_str());
        }
    }

    TempTree tree_, outside_;
    std::vector<fs::path> folders_;
};

TEST_F(SwappedForLinks, NoRunFindsAnythingFromOutsideTheDrive) {
    Window window(DriveOn(tree_.Root()));
    // Without the swaps, exact counts.
    window.FolderInfo("C:\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(kFolders, kFiles));
    window.FindFiles("*.txt");
    EXPECT_EQ(window.toolkit.listLines.size(), static_cast<size_t>(kFiles));

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    int runsThatMissedSome = 0;
    {
        std::jthread mutator([&] { Mutate(stop, swaps); });
        struct StopAtEnd {
            std::atomic<bool>& stop;
            ~StopAtEnd() { stop = true; }
        } stopAtEnd{stop};
        for (int run = 0; run < 40; ++run) {
            window.FindFiles("*");
            for (const std::string& line : window.toolkit.listLines) {
                ASSERT_EQ(line.find("outside-only"), std::string::npos)
                    << "run " << run << ": " << line;
            }
            window.FolderInfo("C:\\");
            const SearchState& state = window.form.State();
            EXPECT_LE(state.FolderCount, kFolders) << "run " << run;
            EXPECT_LE(state.FileCount, kFiles) << "run " << run;
            runsThatMissedSome += state.FileCount < kFiles;
        }
    }
    std::printf("%ld swaps; %d of 40 Folder Info runs met a swapped folder\n", swaps.load(),
                runsThatMissedSome);

    window.FolderInfo("C:\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(kFolders, kFiles));
}

class TypedPaths : public ::testing::Test {
protected:
    TypedPaths() {
        tree_.Files({"real/a/1.txt", "real/a/2.txt", "real/b/3.txt"});
        fs::create_directory_symlink("real", tree_.Root() / "relative-link");
        fs::create_directory_symlink(tree_.Root() / "real", tree_.Root() / "absolute-link");
        // Below a typed folder the walk follows no link: this one is counted as a file.
        fs::create_directory_symlink("..", tree_.Root() / "real/a/up");
        fs::create_directory_symlink("/proc/self/root", tree_.Root() / "magic-root");
        fs::create_directory_symlink("/proc/self/cwd", tree_.Root() / "magic-cwd");
    }
    TempTree tree_;
};

TEST_F(TypedPaths, FolderInfoThroughALinkCountsTheFolderItLeadsTo) {
    Window window(DriveOn(tree_.Root()));
    window.FolderInfo("C:\\relative-link");
    EXPECT_EQ(window.LastMessage().title, "Folder Info for: C:\\relative-link\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(2, 4));
    window.FolderInfo("C:\\relative-link\\a\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(0, 3));

    // A pattern that names its folder through the link walks the folder the link leads to.
    window.FindFiles("C:\\relative-link\\*.txt");
    std::vector<std::string> lines = window.toolkit.listLines;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\relative-link\\a\\1.txt",
                                               "C:\\relative-link\\a\\2.txt",
                                               "C:\\relative-link\\b\\3.txt"}));

    // On the machine's own drive an absolute link leads where it says.
    Window machine(DriveTable::Default());
    machine.FolderInfo(OnMachineDrive(tree_.Root() / "absolute-link"));
    EXPECT_EQ(machine.LastMessage().text, FolderInfoReport(2, 4));
}

TEST_F(TypedPaths, TheSameAnswerAgainFollowsTheLinkAsItIsThen) {
    Window window(DriveOn(tree_.Root()));
    fs::create_directory_symlink("real/b", tree_.Root() / "moving");
    window.FolderInfo("C:\\moving\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(0, 1));
    fs::remove(tree_.Root() / "moving");
    fs::create_directory_symlink("real/a", tree_.Root() / "moving");
    window.FolderInfo("C:\\moving\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(0, 3));
}

TEST_F(TypedPaths, AnAbsoluteLinkOnAnotherDriveStaysInThatDrive) {
    // The link names a folder by its path from "/": taken from the drive's root, that is a
    // folder the drive does not have.
    Window window(DriveOn(tree_.Root() / "real"));
    tree_.Folder("real/elsewhere");
    fs::create_directory_symlink(tree_.Root() / "real/a", tree_.Root() / "real/elsewhere/to-a");
    window.FolderInfo("C:\\elsewhere\\to-a\\");
    EXPECT_EQ(window.LastMessage().title, "Path is invalid");
    fs::remove(tree_.Root() / "real/elsewhere/to-a");
    fs::create_directory_symlink("/a", tree_.Root() / "real/elsewhere/to-a");
    window.FolderInfo("C:\\elsewhere\\to-a\\");
    EXPECT_EQ(window.LastMessage().text, FolderInfoReport(0, 3));
}

TEST_F(TypedPaths, MagicLinksOfProcAreRefused) {
    if (!fs::exists("/proc/self/root")) GTEST_SKIP() << "no /proc here";
    Window machine(DriveTable::Default());
    for (const std::string& answer :
         {std::string("C:\\proc\\self\\root\\"), std::string("C:\\proc\\self\\cwd"),
          std::string("C:\\proc\\self\\fd\\"), std::string("C:\\proc\\1\\root\\"),
          OnMachineDrive(tree_.Root() / "magic-root"), OnMachineDrive(tree_.Root() / "magic-cwd"),
          OnMachineDrive(tree_.Root() / "magic-root") + "etc\\"}) {
        machine.FolderInfo(answer);
        EXPECT_EQ(machine.LastMessage().title, "Path is invalid") << answer;
    }
    // A pattern's folder part is a typed path too.
    EXPECT_FALSE(SearchAll(machine.files, "C:\\proc\\self\\root\\*").opened);
    EXPECT_FALSE(
        SearchAll(machine.files, OnMachineDrive(tree_.Root() / "magic-root") + "*").opened);
}

TEST_F(TypedPaths, APatternsFolderPartGoesThroughALinkTheWalkPassesOver) {
    tree_.Folder("x");
    fs::create_directory_symlink("../real/a", tree_.Root() / "x/to-a");
    Window window(DriveOn(tree_.Root()));
    window.FindFiles("to-a\\*.txt");
    std::vector<std::string> lines = window.toolkit.listLines;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\x\\to-a\\1.txt", "C:\\x\\to-a\\2.txt"}));
}

// A typed path whose link leads up ("..") while folders are renamed elsewhere on the machine:
// the kernel may ask for such an open to be made again, and it is, so the folder is found every
// time.
TEST_F(TypedPaths, ALinkThatLeadsUpIsFollowedWhileFoldersAreRenamedElsewhere) {
    tree_.Folder("x");
    fs::create_directory_symlink("../real/a", tree_.Root() / "x/to-a");
    TempTree elsewhere;
    elsewhere.Folder("one");
    std::atomic<bool> stop{false};
    std::jthread renamer([&] {
        const fs::path one = elsewhere.Root() / "one", two = elsewhere.Root() / "two";
        while (!stop) {
            rename(one.c_str(), two.c_str());
            rename(two.c_str(), one.c_str());
        }
    });
    PosixFileSearch files(DriveOn(tree_.Root()));
    int failed = 0;
    for (int i = 0; i < 2000; ++i) {
        // Another folder between, so that each search opens the folder again.
        failed += SearchAll(files, "C:\\x\\to-a\\*.txt").names.size() != 2;
        SearchAll(files, "C:\\real\\b\\*.*");
    }
    stop = true;
    EXPECT_EQ(failed, 0) << "of 2000 searches";
}

}  // namespace
}  // namespace halvory::testing
