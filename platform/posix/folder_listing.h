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
#include "platform/posix/pseudo_file_systems.h"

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

    // What the folder was when it was read, to tell later whether it has changed since.
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    // Read completely, and last changed long enough before the read that any later change
    // shows in its times.
    bool reusable = false;

    std::string_view Name(const Entry& entry) const {
        return {names.data() + entry.nameOffset, entry.nameLength};
    }
    // Whether the folder, open as folder, is still exactly what was read: its entries and its
    // name (a rename changes its times too).
    bool Unchanged(const FileDescriptor& folder) const;
};

struct ReadResult {
    std::shared_ptr<const FolderListing> listing;
    // The folder, still open when the listing is reusable, to tell later whether it changed.
    FileDescriptor folder;
    DWORD error = ERROR_SUCCESS;
};

// Reads every entry of the folder; at a drive root "." and ".." are left out.
ReadResult ReadFolder(const std::string& path, bool atDriveRoot, PseudoFileSystems& pseudo);

}  // namespace halvory::posix
