// A folder deeper than PATH_MAX is walked, counted and listed like any other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/form_handler_call.h"
#include "tests/support/form_driver.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

// A chain of folders "d", each holding the file "f.txt", made and removed one folder relative
// to the one above: a path that long cannot be named whole.
class DeepChain {
public:
    DeepChain(const std::string& root, int depth) : root_(open(root.c_str(), O_RDONLY | O_DIRECTORY)) {
        int at = dup(root_);
        for (int i = 0; i < depth && at >= 0; ++i) {
            mkdirat(at, "d", 0755);
            const int next = openat(at, "d", O_RDONLY | O_DIRECTORY);
            if (next >= 0) close(openat(next, "f.txt", O_CREAT | O_WRONLY, 0644));
            close(at);
            at = next;
            made_ += next >= 0;
        }
        if (at >= 0) close(at);
    }
    // From the top: the rest of the chain is moved up beside the first folder, which is then
    // empty, and takes its place.
    ~DeepChain() {
        for (;;) {
            const bool deeper = renameat(root_, "d/d", root_, "rest") == 0;
            unlinkat(root_, "d/f.txt", 0);
            unlinkat(root_, "d", AT_REMOVEDIR);
            if (!deeper || renameat(root_, "rest", root_, "d") != 0) break;
        }
        close(root_);
    }
    int Made() const { return made_; }

private:
    int root_;
    int made_ = 0;
};

TEST(DeeperThanPathMax, ChainOf3000FoldersIsCountedAndListedWhole) {
    constexpr int kDepth = 3000;
    TempTree tree;
    DeepChain chain(tree.Root().string(), kDepth);
    ASSERT_EQ(chain.Made(), kDepth);

    FormDriver window({{'C', tree.Root()}});
    FakeToolkit& toolkit = window.toolkit;
    window.FolderInfo("C:\\");
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].text, FolderInfoReport(3000, 3000));

    window.FindFiles("f.txt");
    std::set<std::string> expected;
    std::string folder = "C:\\";
    for (int i = 0; i < kDepth; ++i) {
        folder += "d\\";
        expected.insert(folder + "f.txt");
    }
    const std::set<std::string> listed(toolkit.listLines.begin(), toolkit.listLines.end());
    EXPECT_EQ(toolkit.listLines.size(), static_cast<size_t>(kDepth));
    EXPECT_TRUE(listed == expected);
}

// A folder moved out of the drive while the walk is below it, and another tree moved in
// under its name: the walk goes on in the folder it was in, to its end, under the path it had,
// and never lists the tree that took its place; whether the folder moved is one the walk holds
// open, or deeper than those, and whether the walk is far below it or near. Each level holds a
// file and a second subfolder, which the walk may enter after the chain below.
TEST(DeeperThanPathMax, AFolderMovedOutWhileTheWalkIsBelowItIsWalkedToItsEnd) {
    constexpr int kDepth = 80;
    for (const auto& [movedLevel, walkLevel] : {std::pair{12, 70}, std::pair{70, 75}}) {
        TempTree tree, outside;
        std::string moved;
        for (int i = 0; i < movedLevel; ++i) moved += "d/";
        moved.pop_back();
        std::string path, line = "C:\\";
        std::vector<std::string> expected;
        for (int i = 0; i < kDepth; ++i) {
            path += "d/";
            line += "d\\";
            tree.File(path + "f.txt");
            tree.File(path + "e/e.txt");
            expected.push_back(line + "f.txt");
            expected.push_back(line + "e\\e.txt");
        }
        std::string replacement = "new/";
        for (int i = movedLevel; i < kDepth; ++i) {
            replacement += "d/";
            outside.File(replacement + "g.txt");
        }

        FormDriver window({{'C', tree.Root()}});
        std::string deep = "C:\\";
        for (int i = 0; i < walkLevel; ++i) deep += "d\\";
        window.toolkit.AtPumpAfterStrip("Searching " + deep, [&] {
            std::filesystem::rename(tree.Root() / moved, outside.Root() / "moved");
            std::filesystem::rename(outside.Root() / "new", tree.Root() / moved);
        });
        window.FindFiles("*.txt");
        std::vector<std::string> listed = window.toolkit.listLines;
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << "moved at " << movedLevel << ", walk at " << walkLevel;
    }
}

size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// A walk holds a folder open for each level it is below, up to a bound, whatever the depth:
// a deep tree never runs the program out of descriptors. (None is held once the walk is over:
// see the search's own tests.)
TEST(DeeperThanPathMax, AWalkHoldsABoundedNumberOfFoldersOpen) {
    if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
    constexpr int kDepth = 400;
    TempTree tree;
    DeepChain chain(tree.Root().string(), kDepth);
    ASSERT_EQ(chain.Made(), kDepth);

    FormDriver window({{'C', tree.Root()}});
    const size_t before = OpenDescriptors();
    size_t deep = 0;
    // One pump a folder: the walk is 300 folders deep.
    window.toolkit.AtPump(300, [&] { deep = OpenDescriptors(); });
    window.FolderInfo("C:\\");
    EXPECT_EQ(window.toolkit.messages.at(0).text, FolderInfoReport(kDepth, kDepth));
    ASSERT_NE(deep, 0u) << "the walk never got that deep";
    EXPECT_LT(deep, before + 100);
}

// Under a low limit of descriptors a deep walk lets go of the folders it holds open rather than
// pass over the folders it could no longer open. In a child process, which the limit is set
// for.
TEST(DeeperThanPathMax, AWalkUnderALowDescriptorLimitCountsEveryFolder) {
    constexpr int kDepth = 100;
    TempTree tree;
    DeepChain chain(tree.Root().string(), kDepth);
    ASSERT_EQ(chain.Made(), kDepth);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit low{40, 40};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(3);
        FormDriver window({{'C', tree.Root()}});
        window.FolderInfo("C:\\");
        const std::vector<MessageCall>& messages = window.toolkit.messages;
        _exit(messages.size() == 1 && messages[0].text == FolderInfoReport(kDepth, kDepth) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the counts were short; 3: no limit could be set";
}

// Below the least number of descriptors a walk can work with, the run stops and says so, as a
// failed command does, for either command: never a list or a count cut short without a word.
TEST(DeeperThanPathMax, AWalkWithTooFewDescriptorsSaysSo) {
    if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' own checks need descriptors: with none left they report faults that
    // are not there.
    GTEST_SKIP() << "no descriptor left for the sanitizers";
#endif
    TempTree tree;
    DeepChain chain(tree.Root().string(), 5);
    ASSERT_EQ(chain.Made(), 5);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FormDriver window({{'C', tree.Root()}});
        // No room for a descriptor more than those open (counted with the count's own).
        const rlim_t open = OpenDescriptors() - 1;
        const rlimit low{open, open};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(3);
        int told = 0;
        for (const bool find : {true, false}) {
            CallFormHandler(window.form, [&] {
                if (find) window.FindFiles("*.txt");
                else window.FolderInfo("C:\\");
            });
            const std::vector<MessageCall>& messages = window.toolkit.messages;
            told += !messages.empty() &&
                    messages.back().text.starts_with("The command was stopped: too many files") &&
                    window.toolkit.listLines.empty();
        }
        _exit(told == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a run did not say so; 3: no limit could be set";

    // With a few descriptors more, a typed folder below the root (whose check that no link
    // led elsewhere takes one more): each run counts or lists what is there, or says that
    // too many files are open; never "Path is invalid", never a short count or list.
    const pid_t few = fork();
    ASSERT_GE(few, 0);
    if (few == 0) {
        int wrong = 0;
        for (rlim_t spare = 0; spare <= 4; ++spare) {
            FormDriver window({{'C', tree.Root()}});
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            const rlim_t open = OpenDescriptors() - 1;
            limit.rlim_cur = open + spare;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
            CallFormHandler(window.form, [&] { window.FolderInfo("C:\\d\\"); });
            CallFormHandler(window.form, [&] { window.FindFiles("C:\\d\\*.txt"); });
            const std::vector<MessageCall>& messages = window.toolkit.messages;
            const auto told = [](const MessageCall& message) {
                return message.text.starts_with("The command was stopped: too many files");
            };
            wrong += messages.empty() ||
                     !(messages[0].text == FolderInfoReport(4, 5) || told(messages[0]));
            wrong += !(window.toolkit.listLines.size() == 5 || (told(messages.back()) &&
                                                                 window.toolkit.listLines.empty()));
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        _exit(wrong == 0 ? 0 : 1);
    }
    ASSERT_EQ(waitpid(few, &status, 0), few);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a run was cut short or misnamed the cause";
}

}  // namespace
}  // namespace halvory::testing
