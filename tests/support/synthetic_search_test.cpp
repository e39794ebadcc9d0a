// The tree in memory answers as the platform's search answers for the same tree on a disk, so
// that what the tests on it show holds for the real search too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/drive_search.h"
#include "tests/support/search_results.h"
#include "tests/support/synthetic_search.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

// Each name with whether it is a folder, in byte order.
std::vector<std::pair<std::string, bool>> Entries(const SearchResult& result) {
    std::vector<std::pair<std::string, bool>> entries;
    for (size_t i = 0; i < result.names.size(); ++i) {
        entries.emplace_back(result.names[i], result.folders[i]);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(SyntheticSearch, AnswersAsTheSearchOfTheSameTreeOnADisk) {
    TempTree tree;
    SyntheticSearch memory;
    for (const char* file : {"a/1.txt", "a/B/2.DAT", "a/B/3.dat", "c.txt"}) {
        tree.File(file);
        std::string path = std::string("C:\\") + file;
        std::replace(path.begin(), path.end(), '/', '\\');
        memory.File(path);
    }
    tree.Folder("a/empty");
    memory.Folder("C:\\a\\empty");
    const std::unique_ptr<FileSearch> disk = MakeDriveSearch({{'C', tree.Root()}});
    EXPECT_EQ(memory.GetLogicalDrives(), disk->GetLogicalDrives());

    std::vector<std::string> searches = {"C:\\a\\*.*",      "C:\\a\\*",       "C:\\a\\B\\*.dat",
                                         "c:\\a\\?.txt",    "C:\\a\\*.zip",   "C:\\a\\empty\\*",
                                         "C:\\nowhere\\*",  "C:\\a\\B\\2*",   "C:\\a\\B\\*3*"};
    // A test drive on Windows is a folder standing in for a root, with its "." and "..".
    if (!DotEntriesAtDriveRoot()) searches.push_back("C:\\*.*");
    for (const std::string& fileName : searches) {
        SCOPED_TRACE(fileName);
        const SearchResult inMemory = SearchAll(memory, fileName);
        const SearchResult onDisk = SearchAll(*disk, fileName);
        EXPECT_EQ(inMemory.opened, onDisk.opened);
        EXPECT_EQ(inMemory.openError, onDisk.openError);
        EXPECT_EQ(Entries(inMemory), Entries(onDisk));
    }
}

}  // namespace
}  // namespace halvory::testing
