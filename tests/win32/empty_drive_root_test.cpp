// Folder Info on a real drive root of Windows' own: one that holds nothing at all (where a
// search for "*.*" finds no entry, not even "." and "..") is counted, 0 and 0, while a drive
// whose folder is missing gives "Path is invalid". tests/win32/window_session maps the two
// Wine drives and names their letters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/win32_file_search.h"
#include "tests/support/form_driver.h"

namespace halvory::testing {
namespace {

std::string DriveRoot(const char* variable) {
    const char* letter = std::getenv(variable);
    if (letter == nullptr || std::string(letter).size() != 1) return "";
    return std::string(1, letter[0]) + ":\\";
}

TEST(DriveRoots, AnEmptyRootIsCountedAndAMissingOneIsInvalid) {
    const std::string empty = DriveRoot("HALVORY_EMPTY_DRIVE");
    const std::string missing = DriveRoot("HALVORY_MISSING_DRIVE");
    if (empty.empty() || missing.empty()) {
        GTEST_SKIP() << "no test drives mapped (tests/win32/window_session maps them)";
    }
    win32::Win32FileSearch files;

    // What makes the empty root a case of its own: its search opens on nothing at all.
    WIN32_FIND_DATA entry;
    EXPECT_EQ(files.FindFirstFileA((empty + "*.*").c_str(), &entry), INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.GetLastError(), ERROR_FILE_NOT_FOUND);

    struct Case {
        std::string answer, title, text;
        UINT style;
    };
    for (const Case& row : {
             Case{empty, "Folder Info for: " + empty, "Total folders: \t0\r\nTotal files: \t0",
                  MB_OK},
             Case{missing.substr(0, 2), "Path is invalid", missing, MB_ICONINFORMATION},
         }) {
        SCOPED_TRACE(row.answer);
        FormDriver window(files);
        window.FolderInfo(row.answer);
        ASSERT_EQ(window.toolkit.messages.size(), 1u);
        EXPECT_EQ(window.LastMessage().title, row.title);
        EXPECT_EQ(window.LastMessage().text, row.text);
        EXPECT_EQ(window.LastMessage().style, row.style);
    }
}

}  // namespace
}  // namespace halvory::testing
