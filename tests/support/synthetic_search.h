// A file search over a tree described in memory, for walks too large to make on a disk in a
// test's time (tens of thousands of entries take seconds on Linux and minutes under Wine,
// which looks each new name up among those already in the folder).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_search.h"

namespace halvory::testing {

class SyntheticSearch : public FileSearch {
public:
    // Paths are drive paths ("C:\a\b"); the drive and the folders above are made as needed.
    // Entries are returned in the order they were added, after "." and ".." everywhere but at
    // a drive's root, as on a real drive.
    void Folder(std::string_view path);
    void File(std::string_view path);
    // count entries in the folder, named prefix + i + suffix for i from 0.
    void NumberedFolders(std::string_view folder, int count, std::string_view prefix = "");
    void NumberedFiles(std::string_view folder, int count, std::string_view suffix = "");

    DWORD GetLogicalDrives() override;
    // Patterns of "*" and "?" only, matched ignoring ASCII case; "*.*" matches every name.
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    DWORD GetLastError() override { return lastError_; }

private:
    struct Entry {
        std::string name;
        bool folder;
    };
    struct Node {
        std::vector<Entry> entries;
    };
    struct Search {
        const Node* node;
        std::string pattern;
        bool atRoot;
        size_t next;  // counts "." and ".." first where they are returned
    };

    // The folder at path (with or without a final backslash), made if absent.
    Node& Made(std::string_view path);
    void Add(std::string_view path, bool folder);
    bool Deliver(Search& search, WIN32_FIND_DATA* findData);

    std::map<std::string, Node> folders_;  // by upper-case path ending in a backslash
    std::map<SearchHandle, Search> open_;
    SearchHandle nextHandle_ = 1;
    DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace halvory::testing
