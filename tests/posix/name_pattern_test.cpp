// The wildcard rules of the POSIX search, on real folders: each row makes its entries, runs one
// search and compares the names that come back (in any order) with those expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/posix_file_search.h"
#include "tests/support/pattern_cases.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

class PatternRules : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternRules, SearchReturnsExactlyTheMatchingEntries) {
    const PatternCase& row = GetParam();
    TempTree tree;
    tree.Folder("A");
    for (const std::string& file : row.files) tree.File("A/" + file);
    for (const std::string& folder : row.folders) tree.Folder("A/" + folder);
    posix::DriveTable drives;
    drives.Assign('C', tree.Root().string());
    posix::PosixFileSearch files(drives);

    const SearchResult result = SearchAll(files, "C:\\A\\" + row.pattern);
    const std::vector<std::string>& expected = *row.ExpectedOn(SearchPlatform::Posix);
    EXPECT_EQ(Sorted(result.names), Sorted(expected)) << row.label;
    if (expected.empty()) {
        EXPECT_EQ(result.openError, ERROR_FILE_NOT_FOUND);
    }
}

INSTANTIATE_TEST_SUITE_P(Wildcards, PatternRules, ::testing::ValuesIn(PatternCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return "Row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace halvory::testing
