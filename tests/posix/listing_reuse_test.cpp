// The POSIX search's shortcuts against what a search from scratch returns: a folder's search
// string resolved from its parent's, a folder read to its end without the empty read after
// it, a folder's file system told without an fstat while its path stays on the root mount,
// and the wildcard match on ASCII names and on what follows the last star.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/name_pattern.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;
using posix::DriveTable;
using posix::NamePattern;
using posix::PosixFileSearch;

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

PosixFileSearch SearchOn(const fs::path& root) {
    DriveTable drives;
    drives.Assign('C', root.string());
    return PosixFileSearch(drives);
}

TEST(ResolvedFromParent, SubfolderSearchesFindTheSubfolders) {
    TempTree tree;
    tree.Files({"A/a.txt", "A/B/b.txt", "A/B/C/c.txt", "A/D/d.txt"});
    PosixFileSearch files = SearchOn(tree.Root());
    EXPECT_EQ(SearchAll(files, "C:\\*.txt").names.size(), 0u);
    EXPECT_EQ(SearchAll(files, "C:\\A\\*.txt").names, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\*.txt").names, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\C\\*.txt").names, std::vector<std::string>{"c.txt"});
    // Back up and into a sibling, as the walk does.
    EXPECT_EQ(SearchAll(files, "C:\\A\\D\\*.txt").names, std::vector<std::string>{"d.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\*.txt").names, std::vector<std::string>{"b.txt"});
}

TEST(ResolvedFromParent, DotDotAndEmptyPartsAfterAResolvedFolder) {
    TempTree tree;
    tree.Files({"A/a.txt", "A/B/b.txt", "top.txt"});
    PosixFileSearch files = SearchOn(tree.Root());
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\*.txt").names, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\..\\*.txt").names, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\.\\*.txt").names, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\B\\\\*.txt").names, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(SearchAll(files, "C:\\A\\..\\..\\*.txt").names, std::vector<std::string>{"top.txt"});
    EXPECT_EQ(SearchAll(files, "c:\\A\\B\\*.txt").names, std::vector<std::string>{"b.txt"});
}

TEST(ResolvedFromParent, SubfolderWithABackslashInItsName) {
    TempTree tree;
    tree.File("A/back\\slash/in.txt");
    PosixFileSearch files = SearchOn(tree.Root());
    EXPECT_EQ(SearchAll(files, "C:\\A\\*.*").names.size(), 3u);
    EXPECT_EQ(SearchAll(files, "C:\\A\\back/slash\\*.txt").names,
              std::vector<std::string>{"in.txt"});
}

TEST(ResolvedFromParent, TwoSearchesWithTheSameLetterOnOtherRootsKeepTheirOwn) {
    TempTree one, two;
    one.File("A/B/one.txt");
    two.File("A/B/two.txt");
    PosixFileSearch first = SearchOn(one.Root());
    PosixFileSearch second = SearchOn(two.Root());
    EXPECT_EQ(SearchAll(first, "C:\\A\\*.*").names.size(), 3u);
    EXPECT_EQ(SearchAll(second, "C:\\A\\B\\*.txt").names, std::vector<std::string>{"two.txt"});
    EXPECT_EQ(SearchAll(first, "C:\\A\\B\\*.txt").names, std::vector<std::string>{"one.txt"});
}

TEST(ResolvedFromParent, PathTooLongBelowAResolvedFolder) {
    TempTree tree;
    tree.Folder("A");
    PosixFileSearch files = SearchOn(tree.Root());
    EXPECT_TRUE(SearchAll(files, "C:\\A\\*.*").opened);
    std::string deep = "C:\\A\\" + std::string(255, 'x') + "\\";
    for (int i = 0; i < 16; ++i) deep += std::string(255, 'y') + "\\";
    const SearchResult result = SearchAll(files, deep + "*.*");
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.openError, ERROR_FILENAME_EXCED_RANGE);
}

// More entries than one read of the folder returns: each comes once, and the listing read to
// its end can answer the pattern search that follows.
TEST(ReadToTheEnd, FolderLargerThanOneReadGivesEveryEntryOnce) {
    TempTree tree;
    std::vector<std::string> expected = {".", ".."};
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "file_with_a_rather_long_name_" + std::to_string(i) + ".txt";
        tree.File("A/" + name);
        expected.push_back(name);
    }
    PosixFileSearch files = SearchOn(tree.Root());
    const SearchResult all = SearchAll(files, "C:\\A\\*.*");
    EXPECT_EQ(Sorted(all.names), Sorted(expected));
    EXPECT_EQ(SearchAll(files, "C:\\A\\*.txt").names.size(), 3000u);
}

TEST(ReadToTheEnd, PatternSearchKeepsTheWalksOrder) {
    TempTree tree;
    for (int i = 0; i < 500; ++i) tree.File("A/n" + std::to_string(i) + ".txt");
    PosixFileSearch files = SearchOn(tree.Root());
    std::vector<std::string> walked = SearchAll(files, "C:\\A\\*.*").names;
    walked.erase(std::remove_if(walked.begin(), walked.end(),
                                [](const std::string& n) { return n == "." || n == ".."; }),
                 walked.end());
    EXPECT_EQ(SearchAll(files, "C:\\A\\*.txt").names, walked);
}

TEST(ReadToTheEnd, EmptyFolderAndFolderOnAnotherFileSystem) {
    TempTree tree;
    tree.Folder("E");
    PosixFileSearch files = SearchOn(tree.Root());
    EXPECT_EQ(Sorted(SearchAll(files, "C:\\E\\*.*").names), (std::vector<std::string>{".", ".."}));
    if (fs::is_directory("/dev/shm")) {
        PosixFileSearch shm = SearchOn("/dev/shm");
        const SearchResult result = SearchAll(shm, "C:\\*.*");
        EXPECT_TRUE(result.opened || result.openError == ERROR_FILE_NOT_FOUND);
    }
}

// Each search in turn on one search object, as a walk would make them: what leaves the root
// mount through a link is told by its own file system, and a folder once off it and now on it
// again (or the reverse) is told afresh. On the machine's own drive, where an absolute link
// leads where it says.
TEST(FileSystemOfAFolder, ToldByWhereItsPathLeads) {
    if (!fs::exists("/proc/self")) GTEST_SKIP() << "no /proc here";
    TempTree tree;
    tree.Files({"R/x.txt", "R/S/y.txt"});
    fs::create_directory_symlink("/proc", tree.Root() / "proc-link");
    fs::create_directory_symlink("/proc/self", tree.Root() / "self-link");
    fs::create_directory_symlink(tree.Root() / "R", tree.Root() / "real-link");
    const bool shm = fs::is_directory("/dev/shm");
    if (shm) fs::create_directory_symlink("/dev/shm", tree.Root() / "shm-link");
    PosixFileSearch files(DriveTable::Default());
    std::string treeOnC = "C:" + tree.Root().string() + "/";
    std::replace(treeOnC.begin(), treeOnC.end(), '/', '\\');

    enum class Change { None, LinkToRealFolder, RealFolderToLink };
    struct Step {
        Change change;
        const char* search;
        bool opened;
        const char* holds;  // a name the listing must hold, when opened
    };
    const Step steps[] = {
        {Change::None, "proc-link\\*.*", false, nullptr},
        {Change::None, "proc-link\\self\\*.*", false, nullptr},
        {Change::None, "self-link\\*.*", false, nullptr},
        {Change::None, "R\\*.*", true, "x.txt"},
        {Change::None, "real-link\\S\\*.*", true, "y.txt"},
        {Change::None, "shm-link\\*.*", true, nullptr},
        {Change::None, "R\\S\\*.*", true, "y.txt"},
        // proc-link becomes a real folder: read, not refused for where it led before.
        {Change::LinkToRealFolder, "proc-link\\*.*", true, "z.txt"},
        // R becomes a link to /proc: refused, its own folder and those below it.
        {Change::RealFolderToLink, "R\\*.*", false, nullptr},
        {Change::None, "R\\self\\*.*", false, nullptr},
    };
    for (const Step& step : steps) {
        if (step.change == Change::LinkToRealFolder) {
            fs::remove(tree.Root() / "proc-link");
            tree.File("proc-link/z.txt");
        } else if (step.change == Change::RealFolderToLink) {
            fs::rename(tree.Root() / "R", tree.Root() / "old-R");
            fs::create_directory_symlink("/proc", tree.Root() / "R");
        }
        if (!shm && std::string(step.search).find("shm") != std::string::npos) continue;
        const SearchResult result = SearchAll(files, treeOnC + step.search);
        EXPECT_EQ(result.opened, step.opened) << step.search;
        if (!step.opened) {
            EXPECT_EQ(result.openError, ERROR_ACCESS_DENIED) << step.search;
        }
        if (step.holds) {
            EXPECT_NE(std::find(result.names.begin(), result.names.end(), step.holds),
                      result.names.end())
                << step.search;
        }
    }
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// Printed by value, bytes outside printable ASCII as \xNN, so that a case reads the same in
// every run (and in the test's name that ctest shows).
void PrintTo(const MatchCase& row, std::ostream* out) {
    auto quoted = [out](const char* text) {
        *out << '"';
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
            if (*c >= 0x20 && *c < 0x7F && *c != '\\' && *c != '"') {
                *out << *c;
            } else {
                static const char kHex[] = "0123456789ABCDEF";
                *out << "\\x" << kHex[*c >> 4] << kHex[*c & 15];
            }
        }
        *out << '"';
    };
    quoted(row.pattern);
    *out << " on ";
    quoted(row.name);
    *out << (row.matches ? " matches" : " does not match");
}

class TailAndAscii : public ::testing::TestWithParam<MatchCase> {};

TEST_P(TailAndAscii, MatchesAsTheRulesSay) {
    const MatchCase& row = GetParam();
    EXPECT_EQ(NamePattern(row.pattern).Matches(row.name), row.matches)
        << row.pattern << " / " << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TailAndAscii,
    ::testing::Values(MatchCase{"a*a", "a", false}, MatchCase{"a*a", "aa", true},
                      MatchCase{"a*a", "aXa", true}, MatchCase{"*a*a", "a", false},
                      MatchCase{"*.t?t", "x.TXT", true}, MatchCase{"*.t?t", ".txt", true},
                      MatchCase{"*.t?t", "txt", false}, MatchCase{"*.txt", "a.txt.bak", false},
                      MatchCase{"*.txt", "A.TxT", true}, MatchCase{"*.txt", ".txt", true},
                      MatchCase{"*.txt", "txt", false}, MatchCase{"*xx", "x", false},
                      MatchCase{"?*", "", false}, MatchCase{"*", "", true},
                      MatchCase{"*.txt", "\xC3\xA9.TXT", true},
                      MatchCase{"\xC3\xA9*", "\xC3\x89t\xC3\xA9", true},
                      MatchCase{"*\xC3\xA9", "E\xC3\x89", true},
                      MatchCase{"*?", "\xE6\x97\xA5", true},
                      MatchCase{"*??", "\xE6\x97\xA5", false},
                      MatchCase{"*.z", "a\xFF.Z", true},
                      MatchCase{"readme.*", "README", true},
                      MatchCase{"*.", "Makefile", true}, MatchCase{"*.", "a.b", false}),
    [](const ::testing::TestParamInfo<MatchCase>& info) {
        return "Row" + std::to_string(info.index);
    });

}  // namespace
}  // namespace halvory::testing
