// What a Find Files pattern names: the folder part joined to a folder path as the file search
// resolves it, the folder a drive pattern names, and what each folder is searched for.
#include <gtest/gtest.h>

#include <string>

#include "core/find_pattern.h"
#include "core/folder_path.h"

namespace halvory::testing {
namespace {

TEST(FolderPath, JoinsAndResolvesAFolderPart) {
    const struct {
        const char* folder;
        const char* pattern;
        const char* joined;
    } rows[] = {
        {"C:\\a\\", "*.txt", "C:\\a\\"},
        {"C:\\a\\", "sub\\*.txt", "C:\\a\\sub\\"},
        {"C:\\a\\", "sub\\deeper\\x", "C:\\a\\sub\\deeper\\"},
        {"C:\\a\\b\\", "..\\*", "C:\\a\\"},
        {"C:\\a\\b\\", "..\\..\\*", "C:\\"},
        {"C:\\a\\", ".\\sub\\.\\*", "C:\\a\\sub\\"},
        {"C:\\a\\", "sub\\..\\*", "C:\\a\\"},
        {"C:\\a\\", "sub\\\\x\\*", "C:\\a\\sub\\x\\"},
        {"C:\\a\\", "\\*", "C:\\a\\"},
        // Never above the drive's root, as the kernel's path resolution.
        {"C:\\", "..\\*", "C:\\"},
        {"C:\\a\\", "..\\..\\..\\b\\*", "C:\\b\\"},
        // Names that only begin like "." and ".." are names.
        {"C:\\", "...\\.x\\..y\\*", "C:\\...\\.x\\..y\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.folder) + " + " + row.pattern);
        std::string folder = row.folder;
        AppendFolderPart(folder, FolderPartOf(row.pattern));
        EXPECT_EQ(folder, row.joined);
    }
}

TEST(FindPattern, ADrivePatternNamesItsFolderAndWhatToLookFor) {
    const struct {
        const char* pattern;
        // nullptr: the pattern names no folder and is searched for as typed.
        const char* folder;
        const char* searched;
    } rows[] = {
        {"*.txt", nullptr, "*.txt"},
        {"sub\\*.txt", nullptr, "sub\\*.txt"},
        {"..\\*", nullptr, "..\\*"},
        {"C", nullptr, "C"},
        {"C:\\etc\\*.conf", "C:\\etc\\", "*.conf"},
        {"c:\\etc\\ssh\\..\\*.conf", "C:\\etc\\", "*.conf"},
        {"C:*.txt", "C:\\", "*.txt"},
        {"C:\\*.txt", "C:\\", "*.txt"},
        {"C:", "C:\\", ""},
        {"C:\\etc\\", "C:\\etc\\", ""},
        {"C:\\..\\x\\y", "C:\\x\\", "y"},
        {"1:*", "1:\\", "*"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(NamesAFolder(row.pattern), row.folder != nullptr);
        if (row.folder) {
            EXPECT_EQ(NamedFolder(row.pattern), row.folder);
        }
        EXPECT_EQ(SearchedPart(row.pattern), row.searched);
    }
}

}  // namespace
}  // namespace halvory::testing
