// Links made from Linux, seen through Wine's drive Z:, with the program's own search and form:
// a run ends, every entry once. Wine shows a Linux link to a folder as a reparse point without
// a tag; a bind mount of a folder into itself reads as a plain folder, and only its identity
// tells it. The tree is made by tests/win32/linked_tree, which names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/win32_file_search.h"
#include "tests/support/fake_toolkit.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

std::string Report(int folders, int files) {
    return "Total folders: \t" + std::to_string(folders) + "\r\nTotal files: \t" +
           std::to_string(files);
}

class LinkedTree : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tree = std::getenv("HALVORY_LINKED_TREE");
        if (!tree) GTEST_SKIP() << "no tree: run through tests/win32/linked_tree";
        root_ = std::string(tree) + "\\";
        form_.Form_Load();
    }
    std::string FolderInfo(const std::string& folder) {
        toolkit_.QueueAnswer(root_ + folder);
        form_.mnuFolderInfo_Click();
        return toolkit_.messages.back().text;
    }
    // The rows below the tree, without its root.
    std::vector<std::string> FindFiles(const std::string& pattern) {
        toolkit_.QueueAnswer(root_ + pattern);
        form_.mnuFindFiles_Click();
        std::vector<std::string> rows;
        for (const std::string& line : toolkit_.listLines) {
            rows.push_back(line.starts_with(root_) ? line.substr(root_.size()) : line);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::string root_;
    win32::Win32FileSearch files_;
    FakeToolkit toolkit_;
    Form1 form_{files_, toolkit_};
};

TEST_F(LinkedTree, LinksToFoldersAreEntriesThatAreNotEntered) {
    EXPECT_EQ(FindFiles("links\\*.ini"),
              (std::vector<std::string>{"links\\A\\B\\y.ini", "links\\A\\x.ini"}))
        << "nothing through side, which leads to no folder above it";
    EXPECT_EQ(FindFiles("links\\again"), std::vector<std::string>{"links\\A\\B\\again"})
        << "listed when its name matches";
    EXPECT_EQ(FolderInfo("links\\"), Report(2, 5)) << "A and B; x.ini, y.ini and the three links";
    // A typed path goes through a link, as cd does; what it leads to is walked to where the
    // path's own folders come back.
    EXPECT_EQ(FolderInfo("links\\A\\B\\again\\"), Report(0, 2))
        << "x.ini, and B, which holds the start";
}

TEST_F(LinkedTree, AFolderBoundIntoItselfIsPassedOverWhereItComesBack) {
    if (std::string(std::getenv("HALVORY_BIND_LOOP")) != "1") {
        GTEST_SKIP() << "no mount namespace for the bind mount";
    }
    EXPECT_EQ(FindFiles("bind\\*.ini"),
              (std::vector<std::string>{"bind\\M\\N\\n.ini", "bind\\M\\m.ini"}));
    EXPECT_EQ(FolderInfo("bind\\"), Report(2, 3)) << "M and N; m.ini, n.ini and loop";
    EXPECT_EQ(FolderInfo("bind\\M\\N\\..\\"), Report(1, 3)) << "M itself, typed with ..";
    // Started inside the loop, the run still stops where M comes back.
    EXPECT_EQ(FolderInfo("bind\\M\\N\\loop\\"), Report(0, 2))
        << "m.ini, and N, which holds the start";
}

}  // namespace
}  // namespace halvory::testing
