// The program's file search on Windows: kernel32's own functions, in their wide forms, with
// names and paths in UTF-8 (see wide_names.h), and entries as the walk must see them there: a
// link to a folder is an entry that is not a folder, as on Linux, and so is a folder met again
// below itself, which is how a loop shows where a link reads as a plain folder (a bind mount
// under Wine, a Samba share that follows links).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_search.h"
#include "platform/walk_stack.h"

namespace halvory::win32 {

// The record's attribute and the reparse tags (in dwReserved0) that make a folder a link.
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003;  // a junction, a mounted volume
inline constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000C;

// Whether a folder entry is a link the walk must not enter: a symbolic link or a junction
// (which is also how a mounted volume shows), or a reparse point whose record names no tag,
// which is how Wine shows a Linux link to a folder and a Linux mount point. Other reparse
// points (cloud-file placeholders, deduplicated folders) are folders.
bool IsFolderLink(DWORD attributes, DWORD reparseTag);

// How folders are told apart, by their paths (UTF-8, no final backslash but a drive root's).
// A folder is the same as another when both the volume's serial number and the file's id on
// it agree. The serial costs Wine a round trip to its mount manager, five times what the rest
// costs, so the file index alone is taken for every folder and the two are compared only when
// the indices agree.
class FolderIdentity {
public:
    virtual ~FolderIdentity() = default;
    // The folder's file index on its volume; false when the folder cannot be opened.
    virtual bool Index(const std::string& path, std::uint64_t* index) = 0;
    // Whether both lead to one folder: one volume serial and one file id (128 bits on ReFS).
    virtual bool Same(const std::string& first, const std::string& second) = 0;
};

class Win32FileSearch final : public FileSearch {
public:
    // kernel32's search and folder identities.
    Win32FileSearch();
    // Entries from another search, and identities from another source (for tests).
    Win32FileSearch(FileSearch& entries, FolderIdentity& identity);
    ~Win32FileSearch() override;

    DWORD GetLogicalDrives() override;
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    void EnterFolder(std::string_view name) override;
    void LeaveFolder() noexcept override;
    DWORD GetLastError() override;

private:
    // A folder by its path as the searches spell it, with its file index when known.
    struct KnownFolder {
        std::string path;
        bool known = false;
        std::uint64_t index = 0;
    };
    // What the loop check keeps of a folder the walk is in: its file index when known, and
    // the indices of the subfolders its listing handed out, for the walk entering them. Where
    // a walk started, also every folder on the typed path down to it.
    struct WalkedFolder {
        bool known = false;
        std::uint64_t index = 0;
        std::vector<std::pair<std::string, std::uint64_t>> subfolders;
        size_t nextSubfolder = 0;  // where the walk's next one is looked for first
        std::vector<KnownFolder> typedPath;
    };
    // The folders on a typed path, from its drive's root, "." and ".." resolved as Windows
    // resolves them, each known by what the kernel opens for it.
    std::vector<KnownFolder> TypedPath(std::string_view folder);
    // An open "*.*" search: the walk's level it lists, or kTyped for a typed folder.
    static constexpr size_t kTyped = static_cast<size_t>(-1);
    struct Listing {
        SearchHandle handle;
        size_t level;
    };
    Listing* Open(SearchHandle search);
    // A folder entry of the listing is passed over when it leads back to a folder the walk is
    // in, else its identity is kept for the walk entering it.
    void Check(const Listing& listing, WIN32_FIND_DATA* entry);

    std::unique_ptr<FileSearch> ownEntries_;
    std::unique_ptr<FolderIdentity> ownIdentity_;
    FileSearch& entries_;
    FolderIdentity& identity_;
    WalkStack<WalkedFolder> walk_;
    // The folders of the typed folder listed last.
    std::vector<KnownFolder> typed_;
    std::vector<Listing> listings_;
};

}  // namespace halvory::win32
