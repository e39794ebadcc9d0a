// Texts holding a NUL, as a pasted prompt answer can: read only up to the NUL, "C:\sub<NUL>x\"
// would name C:\sub\ and find sub in it again, and every folder below, without end. Each test
// stops its run at a late pump, so that a walk that does loop fails instead of running on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/form_driver.h"
#include "tests/support/walk_fixture.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

using namespace std::string_literals;

constexpr int kRunawayPump = 500;

class NulInSearch : public WalkFixture {
protected:
    NulInSearch() {
        tree_.Files({"sub/a.txt", "sub/b.exe", "c.txt"});
        toolkit_.AtPump(kRunawayPump, [this] { State().Running = false; });
    }
};

TEST_F(NulInSearch, WalkOfAPathWithANulOpensNothing) {
    const std::string path = "C:\\sub\0x\\"s;
    Count(path);
    EXPECT_EQ(Visits(), std::vector<std::string>{path});
    EXPECT_EQ(State().FolderCount, 0);
    EXPECT_EQ(State().FileCount, 0);

    Find(path, "*");
    EXPECT_TRUE(toolkit_.listLines.empty());
    EXPECT_LT(toolkit_.pumps, kRunawayPump);
}

TEST_F(NulInSearch, PatternWithANulMatchesNothing) {
    // Cut at the NUL, these would list every entry, or enter sub\ from every folder.
    for (const std::string& pattern : {"*\0.exe"s, "sub\0\\*"s, "sub\\\0*.txt"s}) {
        Find("C:\\", pattern);
        EXPECT_TRUE(toolkit_.listLines.empty()) << pattern;
    }
    // The walk itself goes on as always.
    EXPECT_EQ(Visits(), (std::vector<std::string>{"C:\\", "C:\\sub\\", "C:\\", "C:\\sub\\",
                                                  "C:\\", "C:\\sub\\"}));
    EXPECT_LT(toolkit_.pumps, kRunawayPump);
}

// Through the window: the answers the toolkit hands back as they were typed or pasted.
class NulInAnswer : public ::testing::Test {
protected:
    NulInAnswer() {
        tree_.Files({"sub/a.txt", "sub/b.exe", "c.txt"});
        toolkit_.AtPump(kRunawayPump, [this] { form_.Form_KeyDown(vbKeyEscape, 0); });
    }

    TempTree tree_;
    FormDriver window_{{{'C', tree_.Root()}}};
    FakeToolkit& toolkit_ = window_.toolkit;
    Form1& form_ = window_.form;
};

// The answer is read up to its NUL, as the kernel would read it: what follows never names
// another folder or pattern.
TEST_F(NulInAnswer, FolderInfoCountsTheFolderBeforeTheNul) {
    const struct {
        std::string answer, title;
    } cases[] = {
        {"C:\\sub\0x"s, "Folder Info for: C:\\sub\\"},
        {"C:\\sub\\\0"s, "Folder Info for: C:\\sub\\"},
        {"C:\0\\"s, "Folder Info for: C:\\"},
    };
    for (const auto& c : cases) {
        toolkit_.messages.clear();
        toolkit_.QueueAnswer(c.answer);
        form_.mnuFolderInfo_Click();
        ASSERT_EQ(toolkit_.messages.size(), 1u) << c.title;
        EXPECT_EQ(toolkit_.messages[0].title, c.title);
    }
    EXPECT_LT(toolkit_.pumps, kRunawayPump);
}

TEST_F(NulInAnswer, FindFilesSearchesForThePatternBeforeTheNul) {
    toolkit_.QueueAnswer("*.t\0.exe"s);
    form_.mnuFindFiles_Click();
    EXPECT_EQ(form_.State().FileSpec, "*.t");
    EXPECT_TRUE(toolkit_.listLines.empty());
    toolkit_.QueueAnswer("*.txt\0*.exe"s);
    form_.mnuFindFiles_Click();
    EXPECT_EQ(toolkit_.listLines, (std::vector<std::string>{"C:\\c.txt", "C:\\sub\\a.txt"}));
    EXPECT_EQ(toolkit_.beeps, 2);
    EXPECT_LT(toolkit_.pumps, kRunawayPump);
}

}  // namespace
}  // namespace halvory::testing
