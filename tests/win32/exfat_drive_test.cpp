// Names of 255 UTF-16 units, the most Windows allows and up to 765 bytes of UTF-8, through the
// whole program. A Linux file system under Wine holds only 255 bytes, so tools/test-windows
// gives the tests an exFAT volume as a drive of the Wine prefix where it can, with the tree
// below made by tests/win32/exfat-drive (Wine makes no such name itself), and names the drive
// in HALVORY_EXFAT_DRIVE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/form_driver.h"
#include "tests/support/search_results.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// 255 units each: three bytes a character, and a pair of units (four bytes) a character.
const std::string kCjk = Repeat("\xE6\x97\xA5", 255);
const std::string kCjkFolder = Repeat("\xE6\x97\xA5", 253) + ".d";
const std::string kEmoji = Repeat("\xF0\x9F\x98\x80", 127) + "x";

class ExfatDrive : public ::testing::Test {
protected:
    void SetUp() override {
        const char* drive = std::getenv("HALVORY_EXFAT_DRIVE");
        if (!drive || !*drive) {
            GTEST_SKIP() << "no exFAT drive: tools/test-windows mounts one where FUSE, loop "
                            "devices and a mount namespace of its own can be had";
        }
        root_ = fs::path(std::string(drive) + "\\long-names");
        ASSERT_TRUE(fs::is_directory(root_)) << "exfat-drive made no tree on " << drive;
    }

    fs::path root_;
};

TEST_F(ExfatDrive, NamesOf255UnitsAreCountedListedAndEnteredWhole) {
    FormDriver window({{'C', root_}});
    FakeToolkit& toolkit = window.toolkit;

    window.FolderInfo("C:\\");
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].text, "Total folders: \t2\r\nTotal files: \t4");

    window.FindFiles("*.*");
    const std::string deep = "C:\\" + kCjkFolder + "\\";
    // The test drive stands for a root with its folder's "." and "..".
    const std::vector<std::string> expected = {
        "C:\\.", "C:\\..", "C:\\" + kCjk, "C:\\" + kEmoji, "C:\\" + kCjkFolder,
        deep + ".", deep + "..", deep + kCjk, deep + kEmoji,
        deep + kEmoji + "\\.", deep + kEmoji + "\\..", deep + kEmoji + "\\inner.txt"};
    EXPECT_EQ(Sorted(toolkit.listLines), Sorted(expected));

    // One question mark a UTF-16 unit on Windows: 255 of them match every name here.
    window.FindFiles(Repeat("?", 255));
    EXPECT_EQ(Sorted(toolkit.listLines),
              Sorted({"C:\\" + kCjk, "C:\\" + kEmoji, "C:\\" + kCjkFolder, deep + kCjk,
                      deep + kEmoji}));

    const SearchResult inside = SearchAll(window.files, deep + kEmoji + "\\*");
    EXPECT_EQ(Sorted(inside.names), Sorted({".", "..", "inner.txt"}));
}

}  // namespace
}  // namespace halvory::testing
