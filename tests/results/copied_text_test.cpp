#include "results/copied_text.h"

#include <gtest/gtest.h>

#include "window/message_box_copy.h"

namespace halvory {
namespace {

TEST(CopiedText, LinesJoinedByThePlatformsBreakWithNoneAfterTheLast) {
    using results::CopiedText;
    EXPECT_EQ(CopiedText({}, "\n"), "");
    EXPECT_EQ(CopiedText({"C:\\a"}, "\r\n"), "C:\\a");
    EXPECT_EQ(CopiedText({"C:\\a", "C:\\b c", ""}, "\r\n"), "C:\\a\r\nC:\\b c\r\n");
    // Bytes that are no UTF-8 stay as they are.
    EXPECT_EQ(CopiedText({"C:\\\xff", "C:\\x"}, "\n"), "C:\\\xff\nC:\\x");
}

TEST(MessageBoxCopy, TitleTextAndButtonsBetweenRulesAsWindowsCopiesThem) {
    const std::string rule = "---------------------------";
    EXPECT_EQ(MessageBoxCopyText("Folder Info for: C:\\", "Total folders: \t3\r\nTotal files: \t4",
                                 {"OK"}, "\r\n"),
              rule + "\r\nFolder Info for: C:\\\r\n" + rule +
                  "\r\nTotal folders: \t3\r\nTotal files: \t4\r\n" + rule + "\r\nOK   \r\n" +
                  rule + "\r\n");
    // Qt's text has "\n" breaks; the copy has the platform's, and no button's mnemonic.
    EXPECT_EQ(MessageBoxCopyText("T", "a\nb", {"&OK", "&Cancel"}, "\n"),
              rule + "\nT\n" + rule + "\na\nb\n" + rule + "\nOK   Cancel   \n" + rule + "\n");
}

}  // namespace
}  // namespace halvory
