// Mounts made after the search started: a pseudo file system is passed over, a real one is
// walked, each below a drive's root. In a private mount namespace of a child process.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/search_core.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

// Runs in the child: the counts of a Folder Info and a Find Files walk as "FOLDERS FILES
// LINES", or a line that begins with "skip" or "fail".
std::string WalkAfterMounting(const fs::path& root) {
    if (unshare(CLONE_NEWNS) != 0) return "skip: no private mount namespace (needs root)";
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) return "fail: private";
    posix::DriveTable drives;
    drives.Assign('C', root.string());
    posix::PosixFileSearch files(drives);
    FakeToolkit toolkit;
    SearchCore core(files, toolkit);
    core.State().ListWindow = FakeToolkit::kListWindow;
    core.State().Running = true;
    core.WalkFolder("C:\\");  // the root's file system known before the mounts

    if (mount("proc", (root / "later-proc").c_str(), "proc", 0, nullptr) != 0) {
        return "skip: cannot mount proc here";
    }
    if (mount("tmpfs", (root / "later-tmp").c_str(), "tmpfs", 0, nullptr) != 0) {
        return "skip: cannot mount tmpfs here";
    }
    fs::create_directory(root / "later-tmp/sub");
    std::ofstream(root / "later-tmp/t.txt").put('t');
    std::ofstream(root / "later-tmp/sub/u.txt").put('u');

    core.State().FolderCount = core.State().FileCount = 0;
    core.State().Running = true;
    core.State().FindMode = false;
    core.WalkFolder("C:\\");
    core.State().Running = true;
    core.State().FindMode = true;
    core.State().FileSpec = "*.txt";
    core.WalkFolder("C:\\");
    return std::to_string(core.State().FolderCount) + " " +
           std::to_string(core.State().FileCount) + " " +
           std::to_string(toolkit.listLines.size());
}

// Runs in the child: a folder bound onto its own subfolder, which shows the folder again
// below itself; the counts of a Folder Info walk as "FOLDERS FILES".
std::string WalkABindMountLoop(const fs::path& root) {
    if (unshare(CLONE_NEWNS) != 0) return "skip: no private mount namespace (needs root)";
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) return "fail: private";
    if (mount((root / "a").c_str(), (root / "a/b").c_str(), "none", MS_BIND, nullptr) != 0) {
        return "skip: cannot bind-mount here";
    }
    posix::DriveTable drives;
    drives.Assign('C', root.string());
    posix::PosixFileSearch files(drives);
    FakeToolkit toolkit;
    SearchCore core(files, toolkit);
    core.State().ListWindow = FakeToolkit::kListWindow;
    core.State().Running = true;
    core.WalkFolder("C:\\");
    return std::to_string(core.State().FolderCount) + " " +
           std::to_string(core.State().FileCount);
}

// The answer of fn run in a child process, or a failure.
template <typename Fn>
std::string InChild(Fn fn) {
    int channel[2];
    if (pipe(channel) != 0) return "fail: pipe";
    const pid_t child = fork();
    if (child < 0) return "fail: fork";
    if (child == 0) {
        close(channel[0]);
        const std::string answer = fn();
        if (write(channel[1], answer.data(), answer.size()) < 0) _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "fail: child ended badly: " + answer;
    return answer;
}

TEST(MountsMadeLater, ABindMountLoopEnds) {
    TempTree tree;
    tree.File("a/x.txt");
    tree.Folder("a/b");
    const std::string answer = InChild([&] { return WalkABindMountLoop(tree.Root()); });
    if (answer.starts_with("skip")) GTEST_SKIP() << answer;
    // a/b is a again: passed over as a folder met below itself where the walk knows a's inode
    // (opened without openat2, as under valgrind, every folder is asked), else walked once,
    // with in it the b it covers, empty. Either way it ends: the walk, not limited by the
    // length of a path, ends because the mounts do.
    EXPECT_TRUE(answer == "2 1" || answer == "3 2") << answer;
}

TEST(MountsMadeLater, PseudoFileSystemPassedOverRealOneWalked) {
    TempTree tree;
    tree.File("a/x.txt");
    tree.Folder("later-proc");
    tree.Folder("later-tmp");
    const std::string answer = InChild([&] { return WalkAfterMounting(tree.Root()); });
    ASSERT_FALSE(answer.starts_with("fail")) << answer;
    if (answer.starts_with("skip")) GTEST_SKIP() << answer;
    // Folders a, later-proc (listed, not entered), later-tmp and its sub; files x.txt, t.txt and
    // u.txt, each also a Find Files line.
    EXPECT_EQ(answer, "4 3 3");
}

}  // namespace
}  // namespace halvory::testing
