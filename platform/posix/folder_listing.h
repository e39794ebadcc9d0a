// One folder's entries, read in a single pass with getdents64, in the order the file system
// returns them, names already in the system's spelling.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/file_system_kinds.h"

namespace halvory::posix {

struct FolderListing {
    struct Entry {
        std::uint32_t nameOffset;
        std::uint16_t nameLength;
        bool isFolder;
        bool isLink;
    };

    std::vector<Entry> entries;
    std::string names;

    // When the read ended, on the monotonic clock in nanoseconds.
    long long readEnd = 0;
    // Read to the folder's end.
    bool complete = false;

    std::string_view Name(const Entry& entry) const {
        return {names.data() + entry.nameOffset, entry.nameLength};
    }
    // Read to its end so recently that nothing can have run in between but the caller's
    // own next search: as good as a second read, which it saves.
    bool Fresh() const;
};

struct ReadResult {
    std::shared_ptr<const FolderListing> listing;
    DWORD error = ERROR_SUCCESS;
};

// The kernel's error value for an errno of a failed open.
DWORD ErrorFromErrno(int error);

// Reads every entry of the open folder on device; at a drive root "." and ".." are left out.
// The folder is closed when the read ends.
ReadResult ReadFolder(FileDescriptor folder, dev_t device, bool atDriveRoot,
                      FileSystemKinds& kinds);

}  // namespace halvory::posix
