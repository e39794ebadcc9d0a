// Linux paths typed as Linux paths: an answer beginning with "/" or "~" names that folder, under
// the drive that holds it, for both commands; drive paths work as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/posix_file_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

// Runs the main form over the POSIX search of a temporary tree mapped to drive C:, and checks that
// a typed Linux path or "~" is turned into the matching drive path. The constructor builds the
// tree, points HOME into it and loads the form; each test then queues an answer, clicks a menu
// command and reads what the toolkit recorded. HOME belongs to the whole process, so the
// destructor puts it back for later tests.
class TypedNativePaths : public ::testing::Test {
protected:
    TypedNativePaths() : files_(Drives()), form_(files_, toolkit_) {
        // Five files in five folders (etc, etc/ssh, home, home/anna, odd), which is where
        // Report(5, 5) for the root comes from. The last file has a real backslash in its name.
        tree_.Files({"etc/a.conf", "etc/ssh/b.conf", "etc/c.txt", "home/anna/notes.txt",
                     "odd/back\\slash.conf"});
        root_ = tree_.Root().string();
        const char* home = std::getenv("HOME");
        // Copied before setenv below, which may invalidate the pointer getenv returned.
        if (home) savedHome_ = home;
        setenv("HOME", (root_ + "/home/anna").c_str(), 1);
        form_.Form_Load();
    }
    ~TypedNativePaths() override {
        if (savedHome_.empty()) {
            unsetenv("HOME");
        } else {
            setenv("HOME", savedHome_.c_str(), 1);
        }
    }
    // Called from the initializer list while root_ is still empty, so it asks tree_ for the path.
    posix::DriveTable Drives() {
        posix::DriveTable drives;
        drives.Assign('C', tree_.Root().string());
        return drives;
    }
    // The folder asked about is not in its own count: etc gives 1 folder (ssh) and 3 files, the
    // one in ssh included.
    std::string Report(int folders, int files) {
        return "Total folders: \t" + std::to_string(folders) + "\r\nTotal files: \t" +
               std::to_string(files);
    }

    // Declaration order matters: files_ is built from tree_, and form_ from files_ and toolkit_.
    TempTree tree_;
    std::string root_, savedHome_;
    posix::PosixFileSearch files_;
    FakeToolkit toolkit_;
    Form1 form_;
};

TEST_F(TypedNativePaths, FolderInfoCountsTheFolderALinuxPathNames) {
    const struct {
        std::string typed, title, report;
    } cases[] = {
        {root_ + "/etc", "Folder Info for: C:\\etc\\", Report(1, 3)},
        {root_ + "/etc/", "Folder Info for: C:\\etc\\", Report(1, 3)},
        {root_ + "/etc/ssh/..", "Folder Info for: C:\\etc\\ssh\\..\\", Report(1, 3)},
        {root_, "Folder Info for: C:\\", Report(5, 5)},
        {"~", "Folder Info for: C:\\home\\anna\\", Report(0, 1)},
        {"~/", "Folder Info for: C:\\home\\anna\\", Report(0, 1)},
        {"c:\\etc", "Folder Info for: c:\\etc\\", Report(1, 3)},
    };
    for (const auto& c : cases) {
        // Dropped so that the size check below sees this case's message alone.
        toolkit_.messages.clear();
        toolkit_.QueueAnswer(c.typed);
        form_.mnuFolderInfo_Click();
        ASSERT_EQ(toolkit_.messages.size(), 1u) << c.typed;
        EXPECT_EQ(toolkit_.messages[0].title, c.title) << c.typed;
        EXPECT_EQ(toolkit_.messages[0].text, c.report) << c.typed;
    }
}

TEST_F(TypedNativePaths, AMissingLinuxPathIsInvalid) {
    toolkit_.QueueAnswer(root_ + "/nowhere");
    form_.mnuFolderInfo_Click();
    ASSERT_EQ(toolkit_.messages.size(), 1u);
    EXPECT_EQ(toolkit_.messages[0].title, "Path is invalid");
    EXPECT_EQ(toolkit_.messages[0].text, "C:\\nowhere\\");
}

TEST_F(TypedNativePaths, FindFilesListsWhatTheDrivePatternLists) {
    const struct {
        std::string typed;
        std::vector<std::string> lines;
    } cases[] = {
        {root_ + "/etc/*.conf", {"C:\\etc\\a.conf", "C:\\etc\\ssh\\b.conf"}},
        {"C:\\etc\\*.conf", {"C:\\etc\\a.conf", "C:\\etc\\ssh\\b.conf"}},
        {"~/*.txt", {"C:\\home\\anna\\notes.txt"}},
        // The name keeps its Linux spelling: a backslash is a backslash, shown as "/".
        {root_ + "/odd/back\\slash.conf", {"C:\\odd\\back/slash.conf"}},
    };
    for (const auto& c : cases) {
        toolkit_.QueueAnswer(c.typed);
        form_.mnuFindFiles_Click();
        std::vector<std::string> lines = toolkit_.listLines;
        // The search returns entries in the file system's order, so the lines are sorted before
        // comparing.
        std::sort(lines.begin(), lines.end());
        // Nothing is cleared between cases, so this also requires each run to replace the lines of
        // the last.
        EXPECT_EQ(lines, c.lines) << c.typed;
        // The summary shows the pattern as typed.
        ASSERT_EQ(toolkit_.stripLines.size(), 1u);
        EXPECT_EQ(toolkit_.stripLines[0], "Find File(s): " + std::to_string(c.lines.size()) +
                                              " items found matching \"" + c.typed + "\"");
    }
}

}  // namespace
}  // namespace halvory::testing
