// Runs one search to its end and gives the names it returned, for tests of a file search.
#pragma once

#include <string>
#include <vector>

#include "platform/file_search.h"

namespace halvory::testing {

struct SearchResult {
    std::vector<std::string> names;
    std::vector<bool> folders;
    DWORD openError = ERROR_SUCCESS;  // set when the open failed
    bool opened = false;
};

SearchResult SearchAll(FileSearch& files, const std::string& fileName);

// The names in byte order, to compare searches whose order is the file system's.
std::vector<std::string> Sorted(std::vector<std::string> names);

}  // namespace halvory::testing
