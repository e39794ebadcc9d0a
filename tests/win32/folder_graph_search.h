// A file search over folders held in memory, where a folder entry may lead back to any folder,
// as a junction, a symbolic link or a Linux link seen through Wine does, and each folder has
// an identity: a loop of links that no real test folder could safely hold, with every reparse
// tag, and volumes whose file indices coincide. Its searches know "*.*", "*" and "*SUFFIX".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_search.h"
#include "platform/win32/win32_file_search.h"

namespace halvory::testing {

class FolderGraphSearch final : public FileSearch, public win32::FolderIdentity {
public:
    // The drive root C:\ is folder 0.
    FolderGraphSearch();

    // A new, empty folder on volume, with index as its file index there (by default its number
    // plus one); its number.
    int AddFolder(std::uint64_t volume = 1, std::uint64_t index = 0);
    // An entry of folder that leads to target, with these attributes and reparse tag.
    void AddFolderEntry(int folder, std::string name, int target,
                        DWORD attributes = FILE_ATTRIBUTE_DIRECTORY, DWORD tag = 0);
    void AddFile(int folder, std::string name);

    // Identities as the kernel gives them: the same for every path that leads to a folder.
    bool Index(const std::string& path, std::uint64_t* index) override;
    bool Same(const std::string& first, const std::string& second) override;
    int indexed = 0;
    int compared = 0;
    // What "." and ".." read as: under Wine, in a folder on a mount, a reparse point too.
    DWORD dotAttributes = FILE_ATTRIBUTE_DIRECTORY;

    DWORD GetLogicalDrives() override { return 1u << ('C' - 'A'); }
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    DWORD GetLastError() override { return error_; }

private:
    struct Entry {
        std::string name;
        DWORD attributes;
        DWORD tag;
        int target;  // -1 for a file
    };
    // The folder a path "C:\a\b" or "C:\a\b\" leads to; -1 when none.
    int Resolve(const std::string& path) const;

    struct Folder {
        std::uint64_t volume;
        std::uint64_t index;
        std::vector<Entry> entries;
    };
    std::vector<Folder> folders_;
    std::map<SearchHandle, std::vector<Entry>> open_;
    SearchHandle next_ = 100;
    DWORD error_ = ERROR_SUCCESS;
};

}  // namespace halvory::testing
