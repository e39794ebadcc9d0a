// One folder's entries, read in a single pass with getdents64, in the order the file system
// returns them, names already in the system's spelling.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/file_system_kinds.h"

namespace halvory::posix {

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

struct FolderListing {
    struct Entry {
        std::uint32_t nameOffset;
        std::uint16_t nameLength;
        bool isFolder;
        bool isLink;
    };

    std::vector<Entry> entries;
    std::string names;

    // When the read began, on the clock file times are stamped from: a change made since
    // carries a time no earlier than this.
    timespec readStart{};
    // Read completely, on a file system whose times tell a later change.
    bool reusable = false;

    std::string_view Name(const Entry& entry) const {
        return {names.data() + entry.nameOffset, entry.nameLength};
    }
    // Whether the folder, open as folder (the descriptor it was read through), is still
    // exactly what was read: its entries and its name (a rename changes its times too). Its
    // times are asked now: last changed long enough before the read began, it has not changed
    // since.
    bool Unchanged(const FileDescriptor& folder) const;
};

struct ReadResult {
    std::shared_ptr<const FolderListing> listing;
    // The folder, still open when the listing is reusable, to tell later whether it changed.
    FileDescriptor folder;
    DWORD error = ERROR_SUCCESS;
};

// Opens folders by their full path and tells the file system each is on. A folder whose path
// stays on the root mount needs no fstat for that: openat2 with RESOLVE_NO_XDEV opens it only
// if its lookup crosses no mount point (mounts made since start, automounts, and those reached
// through a symbolic link included), so its device is the root mount's, asked once.
class FolderOpener {
public:
    struct Opened {
        FileDescriptor folder;
        dev_t device = 0;
        int error = 0;  // errno when the folder could not be opened
    };
    Opened Open(const std::string& path);
    FileSystemKinds& Kinds() { return kinds_; }

private:
    enum class RootMount { Unknown, Usable, Unusable };
    int OpenOnRootMount(const char* path);
    bool BelowOffRootFolder(const std::string& path) const;

    FileSystemKinds kinds_;
    RootMount root_ = RootMount::Unknown;
    dev_t rootDevice_ = 0;
    // The last folder found off the root mount: the folders below it are off it too (almost
    // always), so they are opened at once the other way. Only saves a lookup; never decides.
    std::string offRootFolder_;
};

// Reads every entry of the folder; at a drive root "." and ".." are left out.
ReadResult ReadFolder(const std::string& path, bool atDriveRoot, FolderOpener& opener);

}  // namespace halvory::posix
