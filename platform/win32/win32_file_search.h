// The program's file search on Windows: kernel32's own functions, in their wide forms, with
// names and paths in UTF-8 (see wide_names.h), and entries as the walk must see them there: a
// link to a folder is an entry that is not a folder, as on Linux, and so is a folder met again
// below itself, which is how a loop shows where a link reads as a plain folder (under Wine, on a
// Samba share that follows links, through a bind mount).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_search.h"

namespace halvory::win32 {

// The record's attribute and the reparse tags (in dwReserved0) that make a folder a link.
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003;  // a junction, a mounted volume
inline constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000C;

// Whether a folder entry is a link the walk must not enter: a symbolic link or a junction, or a
// reparse point whose record names no tag, which is how Wine shows a Linux link to a folder.
// Other reparse points (cloud-file placeholders, deduplicated folders) are folders.
bool IsFolderLink(DWORD attributes, DWORD reparseTag);

// What tells two folders apart: the file index, with the creation and last-write times, so that
// two folders of different Linux file systems under one Wine drive, which can share an index
// and the drive's serial, are not taken for one.
struct FolderId {
    std::uint64_t index = 0;
    std::uint64_t created = 0;
    std::uint64_t written = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// Fills id for the folder at path (no final backslash but a drive root's); false when it cannot
// be opened.
using IdentifyFolder = std::function<bool(const std::string& path, FolderId* id)>;

class Win32FileSearch final : public FileSearch {
public:
    // kernel32's search and folder identities.
    Win32FileSearch();
    // Entries from another search, and identities from identify (for tests).
    Win32FileSearch(FileSearch& entries, IdentifyFolder identify);
    ~Win32FileSearch() override;

    DWORD GetLogicalDrives() override;
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    DWORD GetLastError() override;

private:
    // A folder on the path from the walk's start to the folder being read, with its identity
    // when known, and the identities of the subfolders its last full listing handed out.
    struct ChainFolder {
        std::string path;
        bool known = false;
        FolderId id;
        std::vector<std::pair<std::string, FolderId>> subfolders;
    };

    void EnterChain(const std::string& folder);
    void Check(ChainFolder& folder, WIN32_FIND_DATA* entry);
    ChainFolder* Listed(SearchHandle search);

    std::unique_ptr<FileSearch> own_;
    FileSearch& entries_;
    IdentifyFolder identify_;
    std::vector<ChainFolder> chain_;
    // The open "*.*" searches whose folder folder entries are checked against the chain.
    std::vector<std::pair<SearchHandle, std::string>> listings_;
};

}  // namespace halvory::win32
