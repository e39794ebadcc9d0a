// A folder path joined with a pattern's folder part, as the file search resolves the two.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace halvory::testing
