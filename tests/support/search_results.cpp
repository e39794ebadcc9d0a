/*
 * Collects a whole search into parallel lists of names and folder flags, or records the error if
 * the open fails.
 */
#include "tests/support/search_results.h"

#include <algorithm>

#include "core/search_core.h"

namespace halvory::testing {

SearchResult SearchAll(FileSearch& files, const std::string& fileName) {
    SearchResult result;
    WIN32_FIND_DATA entry{};
    const SearchHandle search = files.FindFirstFileA(fileName.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        result.openError = files.GetLastError();
        return result;
    }
    result.opened = true;
    // The open has already filled entry, so it is stored before the first advance; a plain while
    // loop would lose the first name.
    do {
        result.names.emplace_back(EntryName(entry));
        result.folders.push_back((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (files.FindNextFileA(search, &entry));
    files.FindClose(search);
    return result;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace halvory::testing
