// The POSIX search against what the kernel functions do: drives, dot entries, links, pseudo file
// systems, errors, handles, names, and the reuse of a folder's entries between two searches.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <vector>

#include "core/search_core.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/form_driver.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;
using posix::DriveTable;
using posix::PosixFileSearch;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The rest of an open search taken in parts, after what result holds already, until a part
// is said to be the last; after it, nothing more is handed out.
void AppendRestInParts(FileSearch& files, SearchHandle handle, SearchResult& result) {
    bool last = false;
    for (std::span<const FoundEntry> part;
         !last && !(part = files.FindNextEntries(handle, last)).empty();) {
        for (const FoundEntry& found : part) {
            result.names.emplace_back(found.name);
            result.folders.push_back(found.isFolder);
        }
    }
    EXPECT_TRUE(files.FindNextEntries(handle, last).empty());
}

class PosixSearch : public ::testing::Test {
protected:
    PosixSearch() {
        drives_.Assign('C', tree_.Root().string());
        files_ = std::make_unique<PosixFileSearch>(drives_);
    }

    TempTree tree_;
    DriveTable drives_;
    std::unique_ptr<PosixFileSearch> files_;
};

TEST_F(PosixSearch, DrivesComeFromTheTableInEitherCase) {
    DriveTable drives;
    drives.Assign('a', tree_.Root().string());
    drives.Assign('D', tree_.Root().string());
    PosixFileSearch files(drives);
    EXPECT_EQ(files.GetLogicalDrives(), 0b1001u);
    tree_.File("x.txt");
    EXPECT_EQ(SearchAll(files, "d:\\*.txt").names, std::vector<std::string>{"x.txt"});
    EXPECT_EQ(SearchAll(files, "B:\\*.*").openError, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DriveTable::Default().Mask(), 1u << 2);
    EXPECT_EQ(*DriveTable::Default().Root('c'), "/");
}

TEST_F(PosixSearch, DotEntriesEverywhereButAtTheDriveRoot) {
    tree_.File("A/f");
    const SearchResult root = SearchAll(*files_, "C:\\*.*");
    EXPECT_FALSE(Contains(root.names, "."));
    EXPECT_FALSE(Contains(root.names, ".."));
    EXPECT_TRUE(Contains(root.names, "A"));
    const SearchResult sub = SearchAll(*files_, "C:\\A\\*.*");
    EXPECT_TRUE(Contains(sub.names, "."));
    EXPECT_TRUE(Contains(sub.names, ".."));
    // A root folder named by ".." components is still the root.
    EXPECT_FALSE(Contains(SearchAll(*files_, "C:\\A\\..\\*.*").names, ".."));
}

TEST_F(PosixSearch, NoPathLeavesTheDriveRoot) {
    tree_.File("inside.txt");
    const SearchResult result = SearchAll(*files_, "C:\\..\\..\\..\\*.txt");
    EXPECT_EQ(result.names, std::vector<std::string>{"inside.txt"});
}

TEST_F(PosixSearch, EntriesComeInTheFileSystemsOrderWithTheirKind) {
    tree_.Files({"A/one", "A/two", "A/three"});
    tree_.Folder("A/sub");
    std::vector<std::string> expected{".", ".."};
    for (const auto& entry : fs::directory_iterator(tree_.Root() / "A")) {
        expected.push_back(entry.path().filename().string());
    }
    SearchResult result = SearchAll(*files_, "C:\\A\\*.*");
    // readdir order, with "." and ".." wherever the file system puts them.
    std::vector<std::string> withoutDots;
    for (size_t i = 0; i < result.names.size(); ++i) {
        if (result.names[i] != "." && result.names[i] != "..") withoutDots.push_back(result.names[i]);
        EXPECT_EQ(result.folders[i], result.names[i] == "sub" || result.names[i][0] == '.')
            << result.names[i];
    }
    EXPECT_EQ(withoutDots, std::vector<std::string>(expected.begin() + 2, expected.end()));
}

TEST_F(PosixSearch, SymbolicLinksAreNeverFolders) {
    tree_.Folder("A/real");
    fs::create_directory_symlink(tree_.Root() / "A/real", tree_.Root() / "A/to-folder");
    fs::create_directory_symlink(tree_.Root() / "A", tree_.Root() / "A/loop");
    fs::create_symlink(tree_.Root() / "missing", tree_.Root() / "A/dangling");
    const SearchResult result = SearchAll(*files_, "C:\\A\\*.*");
    for (size_t i = 0; i < result.names.size(); ++i) {
        const std::string& name = result.names[i];
        EXPECT_EQ(result.folders[i], name == "real" || name == "." || name == "..") << name;
    }
    EXPECT_EQ(result.names.size(), 6u);
}

TEST_F(PosixSearch, PseudoFileSystemsAreListedButRefused) {
    if (!fs::exists("/proc/self")) GTEST_SKIP() << "no /proc here";
    PosixFileSearch machine(DriveTable::Default());
    const SearchResult root = SearchAll(machine, "C:\\*.*");
    ASSERT_TRUE(Contains(root.names, "proc"));
    for (const char* pseudo : {"C:\\proc\\*.*", "C:\\proc\\self\\*.*", "C:\\sys\\*.*"}) {
        if (std::string(pseudo).find("sys") != std::string::npos && !fs::exists("/sys/kernel")) {
            continue;
        }
        EXPECT_EQ(SearchAll(machine, pseudo).openError, ERROR_ACCESS_DENIED) << pseudo;
    }
    // A real file system below "/" is walked like any folder.
    std::string treePath = tree_.Root().relative_path().string();
    std::replace(treePath.begin(), treePath.end(), '/', '\\');
    EXPECT_TRUE(SearchAll(machine, "C:\\" + treePath + "\\*.*").opened);
}

TEST_F(PosixSearch, FailuresTellNoMatchFromNoFolder) {
    tree_.File("A/a.txt");
    struct Row {
        std::string fileName;
        DWORD error;
    };
    const Row rows[] = {
        {"C:\\A\\*.exe", ERROR_FILE_NOT_FOUND},
        {"C:\\NoSuchFolder\\*.*", ERROR_PATH_NOT_FOUND},
        {"C:\\A\\a.txt\\*.*", ERROR_PATH_NOT_FOUND},
        {"C:\\A\\", ERROR_FILE_NOT_FOUND},
        {"C:\\" + std::string(5000, 'x') + "\\*.*", ERROR_FILENAME_EXCED_RANGE},
        {"*.*", ERROR_INVALID_NAME},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SearchAll(*files_, row.fileName).openError, row.error) << row.fileName.substr(0, 40);
    }
}

TEST_F(PosixSearch, UnreadableFolderIsAccessDenied) {
    tree_.File("open/f");
    const fs::path locked = tree_.Folder("locked");
    fs::permissions(locked, fs::perms::none);
    // The way to the folders is open to everyone, so that only the lock refuses.
    fs::permissions(tree_.Root(), fs::perms::owner_all | fs::perms::group_exec |
                                      fs::perms::group_read | fs::perms::others_exec |
                                      fs::perms::others_read);
    // What the search of each folder gives, as an exit status: 0 as expected, else the fault.
    const auto check = [this] {
        PosixFileSearch files(drives_);
        if (!SearchAll(files, "C:\\open\\*.*").opened) return 2;
        return SearchAll(files, "C:\\locked\\*.*").openError == ERROR_ACCESS_DENIED ? 0 : 1;
    };
    int status = 0;
    if (geteuid() != 0) {
        status = check();
    } else {
        // Permissions do not bind root: the check runs in a child that has become nobody.
        const pid_t child = fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            constexpr id_t kNobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
                _exit(3);
            }
            _exit(check());
        }
        int waited = 0;
        ASSERT_EQ(waitpid(child, &waited, 0), child);
        ASSERT_TRUE(WIFEXITED(waited)) << "the child ended with signal " << WTERMSIG(waited);
        status = WEXITSTATUS(waited);
    }
    EXPECT_NE(status, 3) << "the child could not become nobody";
    EXPECT_NE(status, 2) << "a folder open to everyone could not be read";
    EXPECT_NE(status, 1) << "the locked folder was not refused as access denied";
    EXPECT_EQ(status, 0);
}

TEST_F(PosixSearch, HandlesSurviveDoubleCloseStaleUseAndManyOpenAtOnce) {
    tree_.Files({"A/1", "A/2", "A/3"});
    WIN32_FIND_DATA entry{};
    const SearchHandle first = files_->FindFirstFileA("C:\\A\\*.*", &entry);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(files_->FindClose(first));
    EXPECT_FALSE(files_->FindClose(first));
    EXPECT_EQ(files_->GetLastError(), ERROR_INVALID_HANDLE);

    // The slot is reused; the old handle must not reach the new search.
    const SearchHandle second = files_->FindFirstFileA("C:\\A\\*.*", &entry);
    EXPECT_FALSE(files_->FindNextFileA(first, &entry));
    EXPECT_FALSE(files_->FindClose(first));
    EXPECT_TRUE(files_->FindNextFileA(second, &entry));
    EXPECT_TRUE(files_->FindClose(second));

    for (SearchHandle bogus : {INVALID_HANDLE_VALUE, SearchHandle{0}, SearchHandle{12345}}) {
        EXPECT_FALSE(files_->FindClose(bogus));
        EXPECT_FALSE(files_->FindNextFileA(bogus, &entry));
    }

    std::vector<SearchHandle> open;
    for (int i = 0; i < 2000; ++i) open.push_back(files_->FindFirstFileA("C:\\A\\*", &entry));
    EXPECT_EQ(files_->OpenSearchCount(), 2000u);
    for (SearchHandle handle : open) EXPECT_TRUE(files_->FindClose(handle));
    EXPECT_EQ(files_->OpenSearchCount(), 0u);
}

// What the walk reads in parts is what it would read one entry at a time, for a search of every
// entry (handed out from the read) and for a pattern's (tested one by one), and the parts go on
// where entries taken one by one left off.
TEST_F(PosixSearch, EntriesInPartsAreWhatOneByOneGives) {
    tree_.Files({"A/one.txt", "A/two.dat", "A/.hidden", "A/sub/deep.txt", "A/pre\\x.txt"});
    tree_.Folder("A/.dotted");
    fs::create_directory_symlink(tree_.Root() / "A/sub", tree_.Root() / "A/link");
    for (const char* search : {"C:\\A\\*.*", "C:\\A\\*.txt", "C:\\A\\*"}) {
        const SearchResult oneByOne = SearchAll(*files_, search);
        for (const int firstOneByOne : {0, 1, 3}) {
            SCOPED_TRACE(std::string(search) + " after " + std::to_string(firstOneByOne));
            WIN32_FIND_DATA entry{};
            const SearchHandle handle = files_->FindFirstFileA(search, &entry);
            ASSERT_NE(handle, INVALID_HANDLE_VALUE);
            SearchResult inParts;
            for (bool more = true; more; more = files_->FindNextFileA(handle, &entry)) {
                inParts.names.emplace_back(EntryName(entry));
                inParts.folders.push_back((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
                if (std::ssize(inParts.names) > firstOneByOne) break;
            }
            AppendRestInParts(*files_, handle, inParts);
            EXPECT_EQ(files_->GetLastError(), ERROR_NO_MORE_FILES);
            EXPECT_EQ(inParts.names, oneByOne.names);
            EXPECT_EQ(inParts.folders, oneByOne.folders);
            EXPECT_TRUE(files_->FindClose(handle));
            // A closed search hands out nothing more.
            bool last = false;
            EXPECT_TRUE(files_->FindNextEntries(handle, last).empty());
            EXPECT_EQ(files_->GetLastError(), ERROR_INVALID_HANDLE);
        }
    }
}

// A folder that takes many reads and several blocks of records keeps every name whole, handed
// out in parts, and a pattern's search of it, one by one, finds each match.
TEST_F(PosixSearch, AFolderOfManyReadsKeepsEveryName) {
    std::vector<std::string> expected;
    std::vector<std::string> folders;
    for (int i = 0; i < 3'000; ++i) {
        const std::string name = "entry-" + std::to_string(i) + "-long-enough-to-fill-reads.txt";
        if (i % 100 == 0) {
            tree_.Folder("big/" + name);
            folders.push_back(name);
        } else {
            tree_.File("big/" + name);
        }
        expected.push_back(name);
    }
    WIN32_FIND_DATA entry{};
    const SearchHandle handle = files_->FindFirstFileA("C:\\big\\*.*", &entry);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    SearchResult inParts;
    inParts.names.emplace_back(EntryName(entry));
    inParts.folders.push_back((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    AppendRestInParts(*files_, handle, inParts);
    EXPECT_TRUE(files_->FindClose(handle));
    std::vector<std::string> names;
    std::vector<std::string> foldersFound;
    for (size_t i = 0; i < inParts.names.size(); ++i) {
        const std::string& name = inParts.names[i];
        if (name == "." || name == "..") continue;
        names.push_back(name);
        if (inParts.folders[i]) foldersFound.push_back(name);
    }
    EXPECT_EQ(Sorted(names), Sorted(expected));
    EXPECT_EQ(Sorted(foldersFound), Sorted(folders));

    std::vector<std::string> sevens;
    for (const std::string& name : expected) {
        if (name.starts_with("entry-7")) sevens.push_back(name);
    }
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\big\\entry-7*").names), Sorted(sevens));
}

// A name's length is read off its record, whose size steps by eight bytes: every length
// across several steps, the longest a name may be, and non-ASCII bytes, whole, one by one and
// as the walk takes them.
TEST_F(PosixSearch, NamesOfEveryLengthComeBackWhole) {
    std::vector<std::string> expected{".", ".."};
    for (size_t length = 1; length <= 40; ++length) {
        std::string name(length, 'n');
        name.back() = static_cast<char>('a' + length % 26);
        expected.push_back(name);
    }
    expected.push_back(std::string(255, 'L'));
    expected.push_back("\xc3\xa9t\xc3\xa9");    // été: ends in a byte of 0xA9
    expected.push_back("caf\xc3\xa9\xff");       // not UTF-8
    for (const std::string& name : expected) {
        if (name != "." && name != "..") tree_.File("lengths/" + name);
    }
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\lengths\\*.*").names), Sorted(expected));
    WIN32_FIND_DATA entry{};
    const SearchHandle handle = files_->FindFirstFileA("C:\\lengths\\*.*", &entry);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    SearchResult inParts;
    inParts.names.emplace_back(EntryName(entry));
    inParts.folders.push_back(false);
    AppendRestInParts(*files_, handle, inParts);
    EXPECT_TRUE(files_->FindClose(handle));
    EXPECT_EQ(Sorted(inParts.names), Sorted(expected));
}

// Only the drive's root stays open once a run is over, so that a disk it walked can be
// unmounted at once.
TEST_F(PosixSearch, NoFolderBelowTheDriveRootStaysOpenAfterARun) {
    tree_.Files({"A/B/C/c.txt", "A/a.txt", "D/d.txt"});
    auto openBelowRoot = [this] {
        std::vector<std::string> open;
        const std::string root = fs::canonical(tree_.Root()).string();
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = fs::read_symlink(fd.path(), error).string();
            if (!error && target.starts_with(root + "/")) open.push_back(target);
        }
        return open;
    };
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
    FakeToolkit toolkit;
    SearchCore core(*files_, toolkit);
    core.State().ListWindow = FakeToolkit::kListWindow;
    for (bool findMode : {true, false}) {
        core.State().Running = true;
        core.State().FindMode = findMode;
        core.State().FileSpec = "*.txt";
        core.WalkFolder("C:\\");
        EXPECT_EQ(openBelowRoot(), std::vector<std::string>{}) << findMode;
        core.WalkFolder("C:\\A\\B\\");
        EXPECT_EQ(openBelowRoot(), std::vector<std::string>{}) << findMode;
    }
    EXPECT_EQ(toolkit.listLines.size(), 4u);
}

TEST_F(PosixSearch, NamesWithABackslashRoundTrip) {
    tree_.File("A/file\\name.txt");
    tree_.File("A/back\\slash/inner.txt");
    const SearchResult listed = SearchAll(*files_, "C:\\A\\*.txt");
    EXPECT_EQ(listed.names, std::vector<std::string>{"file/name.txt"});
    // The folder's name as the search gave it opens that very folder.
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\back/slash\\*.txt").names,
              std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\file/name.txt").names,
              std::vector<std::string>{"file/name.txt"});
}

TEST_F(PosixSearch, FolderWithABackslashInItsNameIsWalkedAndListed) {
    tree_.File("back\\slash/inner.txt");
    tree_.File("back\\slash/deeper\\still/last.txt");
    FakeToolkit toolkit;
    SearchCore core(*files_, toolkit);
    core.State().ListWindow = FakeToolkit::kListWindow;
    core.State().Running = true;
    core.State().FindMode = true;
    core.State().FileSpec = "*.txt";
    core.WalkFolder("C:\\");
    std::vector<std::string> lines = toolkit.listLines;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\back/slash\\deeper/still\\last.txt",
                                               "C:\\back/slash\\inner.txt"}));
}

TEST_F(PosixSearch, LongestNamesArriveWhole) {
    const std::string longName(255, 'n');
    tree_.File("A/" + longName);
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\n*").names, std::vector<std::string>{longName});
}

// A folder read for one search and searched again, with no walk saying it is in the folder:
// the second search must see the folder as it is then.
TEST_F(PosixSearch, SecondSearchSeesAFolderChangedSinceTheFirst) {
    tree_.Files({"A/old.txt", "A/gone.txt"});
    SearchAll(*files_, "C:\\A\\*.*");
    tree_.File("A/new.txt");
    fs::remove(tree_.Root() / "A/gone.txt");
    std::vector<std::string> names = SearchAll(*files_, "C:\\A\\*.txt").names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.txt", "old.txt"}));
}

// Changed just before the first read and again right after it: the second change is seen,
// whatever the folder's times say.
TEST_F(PosixSearch, SecondSearchSeesAChangeRightAfterAChangeBeforeTheFirst) {
    tree_.File("A/first.txt");
    SearchAll(*files_, "C:\\A\\*.*");
    tree_.File("A/second.txt");
    std::vector<std::string> names = SearchAll(*files_, "C:\\A\\*.txt").names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first.txt", "second.txt"}));
}

// A folder searched again after a search of the folders down to it, a backslash in one of
// their names, is read again from its path.
TEST_F(PosixSearch, ALateSearchOfAWalkedFolderReadsItAgain) {
    tree_.File("A/back\\slash/first.txt");
    ASSERT_TRUE(SearchAll(*files_, "C:\\*.*").opened);
    ASSERT_TRUE(SearchAll(*files_, "C:\\A\\*.*").opened);
    ASSERT_TRUE(SearchAll(*files_, "C:\\A\\back/slash\\*.*").opened);
    tree_.File("A/back\\slash/second.txt");
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\A\\back/slash\\*.txt").names),
              (std::vector<std::string>{"first.txt", "second.txt"}));
}

// A pattern's search of a folder after its search for every entry is answered from that read
// only when a walk said it is in the folder: searched by text alone, the folder is read again.
TEST_F(PosixSearch, ALateListerSearchOfAWalkedFolderSeesItsChange) {
    tree_.Files({"top.txt", "A/first.txt"});
    ASSERT_TRUE(SearchAll(*files_, "C:\\*.*").opened);
    EXPECT_EQ(SearchAll(*files_, "C:\\*.txt").names, std::vector<std::string>{"top.txt"});
    ASSERT_TRUE(SearchAll(*files_, "C:\\A\\*.*").opened);
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\*.txt").names, std::vector<std::string>{"first.txt"});
    tree_.File("A/second.txt");
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\A\\*.txt").names),
              (std::vector<std::string>{"first.txt", "second.txt"}));
}

// Where the walk says it is, the searches of that folder are answered from the walk's one read
// of it, the lister's after the walker's: a file made between them is not among the matches.
// A pattern with a folder part names another folder, read as typed; once the walk has left
// the folder, the same text is a typed search again and sees the folder as it is.
TEST_F(PosixSearch, TheFolderTheWalkSaysItIsInIsReadOnce) {
    tree_.Files({"top.txt", "A/first.txt", "A/sub/inner.txt"});
    files_->EnterFolder("C:\\");
    ASSERT_TRUE(SearchAll(*files_, "C:\\*.*").opened);
    files_->EnterFolder("A");
    ASSERT_TRUE(SearchAll(*files_, "C:\\A\\*.*").opened);
    tree_.File("A/second.txt");
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\*.txt").names, std::vector<std::string>{"first.txt"});
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\sub\\*.txt").names,
              std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\..\\*.txt").names, std::vector<std::string>{"top.txt"});
    files_->LeaveFolder();
    files_->LeaveFolder();
    files_->EndOfWalk();
    EXPECT_EQ(Sorted(SearchAll(*files_, "C:\\A\\*.txt").names),
              (std::vector<std::string>{"first.txt", "second.txt"}));
}

// Told where the walk is or not, the search gives every run the same lines and counts: the
// calls save work, never change an answer. Patterns with a folder part, a name with a
// backslash, folders passed over by their full stop, a typed start below the root.
TEST_F(PosixSearch, TheWalksWordOnWhereItIsChangesNoAnswer) {
    tree_.Files({"top.txt", "A/a.txt", "A/sub/s.txt", "A/sub/deeper/d.txt", "B/sub/b.txt",
                 "back\\slash/x.txt", "back\\slash/sub/y.txt", ".hidden/h.txt", "A/.dot/z.txt"});
    struct Run {
        std::vector<std::string> lines;
        std::string report;
    };
    const auto runs = [&](bool told) {
        FormDriver window(*files_);
        window.files.passWhereTheWalkIs = told;
        std::vector<Run> all;
        for (const char* pattern : {"*.txt", "sub\\*.txt", "..\\*.txt", "C:\\A\\*.txt",
                                    "C:\\A\\sub\\..\\*.*", "*"}) {
            window.FindFiles(pattern);
            all.push_back({window.toolkit.listLines, {}});
        }
        for (const char* folder : {"C:\\", "C:\\A\\", "C:\\back/slash\\"}) {
            window.FolderInfo(folder);
            all.push_back({{}, window.LastMessage().text});
        }
        return all;
    };
    const std::vector<Run> told = runs(true), byText = runs(false);
    ASSERT_EQ(told.size(), byText.size());
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].lines, byText[i].lines) << "run " << i;
        EXPECT_EQ(told[i].report, byText[i].report) << "run " << i;
    }
    EXPECT_FALSE(told[0].lines.empty());
}

TEST_F(PosixSearch, SecondSearchSeesAFolderReplacedSinceTheFirst) {
    tree_.File("A/before.txt");
    SearchAll(*files_, "C:\\A\\*.*");
    fs::rename(tree_.Root() / "A", tree_.Root() / "old-A");
    tree_.File("A/after.txt");
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\*.txt").names, std::vector<std::string>{"after.txt"});
}

TEST_F(PosixSearch, SecondSearchOfAFolderRemovedSinceTheFirstFails) {
    tree_.File("A/only.txt");
    EXPECT_TRUE(SearchAll(*files_, "C:\\A\\*.*").opened);
    fs::remove_all(tree_.Root() / "A");
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\*.txt").openError, ERROR_PATH_NOT_FOUND);
}

TEST_F(PosixSearch, PatternSearchWithoutAWalkOfTheFolderFirst) {
    tree_.Files({"A/a.txt", "B/b.txt"});
    SearchAll(*files_, "C:\\A\\*.*");
    EXPECT_EQ(SearchAll(*files_, "C:\\B\\*.txt").names, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(SearchAll(*files_, "C:\\A\\*.txt").names, std::vector<std::string>{"a.txt"});
}

TEST_F(PosixSearch, InterleavedSearchesKeepTheirOwnEntries) {
    tree_.Files({"A/a1.txt", "A/a2.txt", "B/b1.txt", "B/b2.txt"});
    WIN32_FIND_DATA entry{};
    std::vector<std::string> fromA, fromB;
    const SearchHandle a = files_->FindFirstFileA("C:\\A\\*.txt", &entry);
    fromA.emplace_back(EntryName(entry));
    const SearchHandle b = files_->FindFirstFileA("C:\\B\\*.txt", &entry);
    fromB.emplace_back(EntryName(entry));
    const SearchHandle a2 = files_->FindFirstFileA("C:\\A\\a2*", &entry);
    EXPECT_EQ(EntryName(entry), "a2.txt");
    while (files_->FindNextFileA(a, &entry)) fromA.emplace_back(EntryName(entry));
    while (files_->FindNextFileA(b, &entry)) fromB.emplace_back(EntryName(entry));
    for (SearchHandle h : {a, b, a2}) EXPECT_TRUE(files_->FindClose(h));
    std::sort(fromA.begin(), fromA.end());
    std::sort(fromB.begin(), fromB.end());
    EXPECT_EQ(fromA, (std::vector<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(fromB, (std::vector<std::string>{"b1.txt", "b2.txt"}));
}

}  // namespace
}  // namespace halvory::testing

namespace halvory::testing {
namespace {

// A folder read that fails, as a dead disk or a FUSE folder answering EIO does: the reads of
// the folder named failingFolder fail with EIO after the first succeedingReads calls, each of
// which returns one entry (no record is longer than 32 bytes here).
std::string failingFolder;
int succeedingReads = 0;
int readsOfFailing = 0;

ssize_t FailingReader(int folder, void* buffer, size_t size) {
    std::error_code error;
    const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    if (error || target.filename() != failingFolder) return posix::ReadEntries(folder, buffer, size);
    if (readsOfFailing++ >= succeedingReads) {
        errno = EIO;
        return -1;
    }
    return posix::ReadEntries(folder, buffer, 32);
}

class FailingRead : public PosixSearch {
protected:
    FailingRead() {
        tree_.Files({"bad/x1.txt", "bad/x2.txt", "bad/sub/deep.txt", "good/g.txt"});
        failingFolder = "bad";
        readsOfFailing = 0;
    }
    ~FailingRead() override { failingFolder.clear(); }
};

TEST_F(FailingRead, AFirstReadThatFailsIsAFolderThatCannotBeRead) {
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
    files_->ReadEntriesWith(FailingReader);
    succeedingReads = 0;
    EXPECT_EQ(SearchAll(*files_, "C:\\bad\\*").openError, ERROR_NOT_READY);

    // In a walk it is passed over as unreadable: nothing of it is counted or listed.
    FakeToolkit toolkit;
    SearchCore core(*files_, toolkit);
    core.State().ListWindow = FakeToolkit::kListWindow;
    core.State().Running = true;
    core.WalkFolder("C:\\");
    EXPECT_EQ(core.State().FolderCount, 2);
    EXPECT_EQ(core.State().FileCount, 1);
    core.State().Running = true;
    core.State().FindMode = true;
    core.State().FileSpec = "*.txt";
    core.WalkFolder("C:\\");
    EXPECT_EQ(toolkit.listLines, std::vector<std::string>{"C:\\good\\g.txt"});
}

TEST_F(FailingRead, AReadThatFailsAfterSomeEntriesKeepsThem) {
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
    const std::vector<std::string> whole = SearchAll(*files_, "C:\\bad\\*").names;
    ASSERT_EQ(whole.size(), 5u);  // ".", "..", x1.txt, x2.txt, sub
    files_->ReadEntriesWith(FailingReader);
    for (int kept : {1, 3}) {
        succeedingReads = kept;
        readsOfFailing = 0;
        EXPECT_EQ(SearchAll(*files_, "C:\\bad\\*").names,
                  std::vector<std::string>(whole.begin(), whole.begin() + kept))
            << kept;
    }
}

}  // namespace
}  // namespace halvory::testing
