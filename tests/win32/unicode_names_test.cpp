// Names outside code page 1252 through the whole program: kernel32's narrow functions carry
// them in UTF-8 because the test program, like halvory.exe, declares UTF-8 as its code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/drive_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

const std::string kFolder = "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF";  // データ
const std::string kFile = "\xE6\x97\xA5\xE6\x9C\xAC.txt";             // 日本.txt

class NamesOutsideTheAnsiCodePage : public ::testing::Test {
protected:
    NamesOutsideTheAnsiCodePage() {
        tree_.File(kFolder + "/" + kFile);
        tree_.File("plain.dat");
        files_ = MakeDriveSearch({{'C', tree_.Root()}});
        form_ = std::make_unique<Form1>(*files_, toolkit_);
        form_->Form_Load();
        form_->Form_Resize();
    }

    // Members are destroyed in reverse order, so form_ goes before the search and toolkit it was
    // built on.
    TempTree tree_;
    FakeToolkit toolkit_;
    std::unique_ptr<FileSearch> files_;
    std::unique_ptr<Form1> form_;
};

TEST_F(NamesOutsideTheAnsiCodePage, FindFilesListsAndShowsThemUnchanged) {
    for (const std::string pattern : {"*.txt", "\xE6\x97\xA5\xE6\x9C\xAC.*", "??.TXT"}) {
        toolkit_.QueueAnswer(pattern);
        form_->mnuFindFiles_Click();
        // Equality with a single line shows that plain.dat is left out and that no line remains
        // from the previous pattern's run.
        EXPECT_EQ(toolkit_.listLines, std::vector<std::string>{"C:\\" + kFolder + "\\" + kFile})
            << pattern;
    }
    const auto& visits = toolkit_.stripHistory;
    EXPECT_NE(std::find(visits.begin(), visits.end(), "Searching C:\\" + kFolder + "\\"),
              visits.end());
}

TEST_F(NamesOutsideTheAnsiCodePage, FolderInfoCountsThemAndNamesTheFolder) {
    toolkit_.QueueAnswer("C:\\");
    form_->mnuFolderInfo_Click();
    toolkit_.QueueAnswer("C:\\" + kFolder);
    form_->mnuFolderInfo_Click();

    ASSERT_EQ(toolkit_.messages.size(), 2u);
    // The count goes below the root: plain.dat lies in it, the other file one folder down, giving
    // 2.
    EXPECT_EQ(toolkit_.messages[0].text, "Total folders: \t1\r\nTotal files: \t2");
    // The answer had no final backslash; the title shows one added.
    EXPECT_EQ(toolkit_.messages[1].title, "Folder Info for: C:\\" + kFolder + "\\");
    EXPECT_EQ(toolkit_.messages[1].text, "Total folders: \t0\r\nTotal files: \t1");
}

}  // namespace
}  // namespace halvory::testing
