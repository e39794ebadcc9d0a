// Counts past what 16 bits hold, once on a real disk through the POSIX search (the other such
// tests run on a tree in memory, on every platform).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/form_driver.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

TEST(PastSixteenBitsOnDisk, SummaryCountsEveryLine) {
    TempTree tree;
    for (int folder = 0; folder < 33; ++folder) {
        const std::filesystem::path sub = tree.Folder("many/" + std::to_string(folder));
        for (int i = 0; i < 1'000; ++i) std::ofstream(sub / (std::to_string(i) + ".dat"));
    }
    FormDriver window({{'C', tree.Root()}});
    window.FindFiles("*.dat");
    EXPECT_EQ(window.toolkit.listLines.size(), 33'000u);
    EXPECT_EQ(window.toolkit.stripLines, std::vector<std::string>{FindSummary(33'000, "*.dat")});
    EXPECT_EQ(window.files.MostOpen(), 1);
    EXPECT_EQ(window.files.OpenNow(), 0);
}

}  // namespace
}  // namespace halvory::testing
