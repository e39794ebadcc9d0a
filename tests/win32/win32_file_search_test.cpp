// kernel32's directory search on real folders, through the program's Win32 file search: the
// wildcard rules the program relies on, the entries, the handles and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/win32_file_search.h"
#include "tests/support/pattern_cases.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"
#include "tests/win32/running_under_wine.h"
#include "tests/win32/wide_files.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

// The folder's path as the narrow functions take it: UTF-8 (the active code page), with
// backslashes and a final one.
std::string NarrowFolder(const fs::path& folder) {
    const std::u8string utf8 = fs::absolute(folder).make_preferred().u8string();
    std::string path(utf8.begin(), utf8.end());
    if (path.back() != '\\') path += '\\';
    return path;
}

class PatternRules : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternRules, SearchReturnsExactlyTheMatchingEntries) {
    const PatternCase& row = GetParam();
    const SearchPlatform platform =
        RunningUnderWine() ? SearchPlatform::Wine : SearchPlatform::Windows;
    if (!row.ExpectedOn(platform)) GTEST_SKIP() << "names Windows cannot hold";
    TempTree tree;
    tree.Folder("A");
    for (const std::string& file : row.files) tree.File("A/" + file);
    for (const std::string& folder : row.folders) tree.Folder("A/" + folder);
    win32::Win32FileSearch files;

    const SearchResult result = SearchAll(files, NarrowFolder(tree.Root() / "A") + row.pattern);
    const std::vector<std::string>& expected = *row.ExpectedOn(platform);
    EXPECT_EQ(Sorted(result.names), Sorted(expected)) << row.label;
    if (expected.empty()) {
        EXPECT_EQ(result.openError, ERROR_FILE_NOT_FOUND) << row.label;
    }
}

// Names are UTF-8 here, as the programs' active code page makes them.
INSTANTIATE_TEST_SUITE_P(Wildcards, PatternRules, ::testing::ValuesIn(PatternCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return "Row" + std::to_string(info.index);
                         });

class Win32Search : public ::testing::Test {
protected:
    std::string Folder(const std::string& relative = "") {
        return NarrowFolder(relative.empty() ? tree_.Root() : tree_.Folder(relative));
    }

    TempTree tree_;
    win32::Win32FileSearch files_;
};

TEST_F(Win32Search, EntriesCarryTheirKindAndEveryFolderItsDotEntries) {
    tree_.Files({"A/file.txt", "A/sub/inner.txt"});
    const SearchResult result = SearchAll(files_, Folder("A") + "*.*");
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(Sorted(result.names), (std::vector<std::string>{".", "..", "file.txt", "sub"}));
    for (size_t i = 0; i < result.names.size(); ++i) {
        EXPECT_EQ(result.folders[i], result.names[i] != "file.txt") << result.names[i];
    }
}

TEST_F(Win32Search, LongNamesComeBackWhole) {
    const std::string ascii(255, 'n');
    // 85 characters of three bytes each: 255 bytes, the most that fits the record with its NUL.
    std::string wide;
    for (int i = 0; i < 85; ++i) wide += "\xE6\x97\xA5";
    tree_.Files({("A/" + ascii).c_str(), ("A/" + wide).c_str()});
    const SearchResult result = SearchAll(files_, Folder("A") + "*");
    EXPECT_EQ(Sorted(result.names), Sorted({".", "..", ascii, wide}));
}

// The longest names a Linux file system holds under Wine: 255 bytes of UTF-8, in characters of
// each length, a folder among them that is searched by its name.
TEST_F(Win32Search, NamesOfTheMostBytesLinuxHoldsComeBackWhole) {
    std::string emoji, accented, cjk;
    for (int i = 0; i < 63; ++i) emoji += "\xF0\x9F\x98\x80";
    emoji += "abc";
    for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";
    accented += "x";
    for (int i = 0; i < 85; ++i) cjk += "\xE6\x97\xA5";
    const std::string ascii(255, 'n');
    for (const std::string& name : {emoji, accented, cjk, ascii}) ASSERT_EQ(name.size(), 255u);
    tree_.Files({("A/" + emoji).c_str(), ("A/" + accented).c_str(),
                 ("A/" + cjk + "/" + ascii).c_str()});

    EXPECT_EQ(Sorted(SearchAll(files_, Folder("A") + "*").names),
              Sorted({".", "..", emoji, accented, cjk}));
    const SearchResult inside = SearchAll(files_, Folder("A") + cjk + "\\*");
    EXPECT_EQ(Sorted(inside.names), Sorted({".", "..", ascii}));
}

// Windows allows half of a surrogate pair alone in a name, which no UTF-8 can carry: it comes
// back as the three bytes of its value, and a path holding them leads to the same folder.
TEST_F(Win32Search, AHalfSurrogateInANameIsKeptAndLeadsBack) {
    const std::wstring folder = tree_.Folder("A").wstring() + L"\\half\xD800";
    if (!MakeWideFolder(folder) && RunningUnderWine()) {
        GTEST_SKIP() << "Wine makes no such name: its Linux name would not be UTF-8";
    }
    ASSERT_TRUE(MakeWideFile(folder + L"\\in.txt"));
    const std::string name = "half\xED\xA0\x80";

    EXPECT_EQ(Sorted(SearchAll(files_, Folder("A") + "*").names), Sorted({".", "..", name}));
    EXPECT_EQ(Sorted(SearchAll(files_, Folder("A") + name + "\\*.*").names),
              Sorted({".", "..", "in.txt"}));
    EXPECT_EQ(SearchAll(files_, Folder("A") + "half?").names, std::vector<std::string>{name});

    EXPECT_TRUE(RemoveWideFile(folder + L"\\in.txt"));
    EXPECT_TRUE(RemoveWideFolder(folder));
}

TEST_F(Win32Search, APathThatIsNotUtf8IsAnInvalidName) {
    tree_.File("A/a.txt");
    EXPECT_EQ(SearchAll(files_, Folder("A") + "\xFF*").openError, ERROR_INVALID_NAME);
    EXPECT_EQ(SearchAll(files_, Folder("A") + "a\xE6\x97").openError, ERROR_INVALID_NAME);
}

TEST_F(Win32Search, FailuresTellAMissingFolderFromNoMatch) {
    tree_.File("A/a.txt");
    EXPECT_EQ(SearchAll(files_, Folder("A") + "*.exe").openError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SearchAll(files_, Folder() + "missing\\*.*").openError, ERROR_PATH_NOT_FOUND);

    WIN32_FIND_DATA entry{};
    const SearchHandle search = files_.FindFirstFileA((Folder("A") + "a.txt").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files_.FindNextFileA(search, &entry), 0);
    EXPECT_EQ(files_.GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_NE(files_.FindClose(search), 0);
    // The program tests a path by closing whatever the open gave, the invalid handle too.
    EXPECT_EQ(files_.FindClose(INVALID_HANDLE_VALUE), 0);
}

TEST_F(Win32Search, DrivesIncludeTheOneHoldingTheTemporaryFolder) {
    const std::string folder = Folder();
    ASSERT_GE(folder.size(), 3u);
    ASSERT_EQ(folder[1], ':');
    const int letter = std::toupper(static_cast<unsigned char>(folder[0])) - 'A';
    EXPECT_NE(files_.GetLogicalDrives() & (DWORD{1} << letter), 0u);
}

TEST_F(Win32Search, ADriveRootHasNoDotEntries) {
    const std::string root = Folder().substr(0, 3);  // e.g. "C:\"
    const SearchResult result = SearchAll(files_, root + "*.*");
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(std::count(result.names.begin(), result.names.end(), "."), 0);
    EXPECT_EQ(std::count(result.names.begin(), result.names.end(), ".."), 0);
}

}  // namespace
}  // namespace halvory::testing
