// The wildcard rules of the POSIX search, on real folders: each row makes its entries, runs one
// search and compares the names that come back (in any order) with those expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/name_pattern.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

struct PatternCase {
    const char* label;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string pattern;
    std::vector<std::string> expected;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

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
    EXPECT_EQ(Sorted(result.names), Sorted(row.expected)) << row.label;
    if (row.expected.empty()) {
        EXPECT_EQ(result.openError, ERROR_FILE_NOT_FOUND);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wildcards, PatternRules,
    ::testing::Values(
        PatternCase{"extension, any case, folders too", {"X.EXE", "Y.TXT"}, {"Z.EXE"}, "*.exe",
                    {"X.EXE", "Z.EXE"}},
        PatternCase{"star dot star is everything", {"a.txt", "Makefile"}, {"sub"}, "*.*",
                    {".", "..", "a.txt", "Makefile", "sub"}},
        PatternCase{"star alone is everything", {"a.txt", "Makefile"}, {"sub"}, "*",
                    {".", "..", "a.txt", "Makefile", "sub"}},
        PatternCase{"NAME.* also matches NAME", {"README", "readme.md", "readmes"}, {}, "readme.*",
                    {"README", "readme.md"}},
        PatternCase{"star dot: names without an extension", {"Makefile", "a.txt", "b.tar.gz"},
                    {}, "*.", {".", "..", "Makefile"}},
        PatternCase{"question mark is one multi-byte character", {"\xC3\xA9t\xC3\xA9", "ete", "et"},
                    {}, "?t?", {"\xC3\xA9t\xC3\xA9", "ete"}},
        PatternCase{"question mark is never two bytes of one character", {"\xE6\x97\xA5.txt"}, {},
                    "??.txt", {}},
        PatternCase{"non-ASCII case", {"R\xC3\x89SUM\xC3\x89.TXT", "resume.txt"}, {},
                    "r\xC3\xA9sum\xC3\xA9.*", {"R\xC3\x89SUM\xC3\x89.TXT"}},
        PatternCase{"Greek final sigma folds like sigma", {"\xCE\xA3\xCE\xA3.txt"}, {},
                    "\xCF\x82\xCF\x83.txt", {"\xCE\xA3\xCE\xA3.txt"}},
        PatternCase{"name that is not UTF-8: one byte a character", {"a\xFF" "b.txt", "ab.txt"},
                    {}, "a?b.txt", {"a\xFF" "b.txt"}},
        PatternCase{"name that is not UTF-8 matches itself", {"\xFE\xFF.dat"}, {}, "\xFE\xFF.DAT",
                    {"\xFE\xFF.dat"}},
        PatternCase{"no wildcard: the one name, any case", {"Notes.TXT", "notes.txt.bak"}, {},
                    "NOTES.txt", {"Notes.TXT"}},
        PatternCase{"star in the middle backtracks", {"abcabd", "abcab", "abd"}, {}, "a*abd",
                    {"abcabd"}},
        PatternCase{"nothing matches", {"a.txt"}, {}, "*.exe", {}},
        PatternCase{"dot files are ordinary names", {".hidden.txt", "shown.txt"}, {}, "*.txt",
                    {".hidden.txt", "shown.txt"}}),
    [](const ::testing::TestParamInfo<PatternCase>& info) {
        return "Row" + std::to_string(info.index);
    });

}  // namespace
}  // namespace halvory::testing
