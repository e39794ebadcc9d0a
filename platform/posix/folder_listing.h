// One folder's entries, read in a single pass with getdents64, in the order the file system
// returns them, names already in the system's spelling.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/file_system_kinds.h"
#include "platform/posix/name_pattern.h"

namespace halvory::posix {

class FolderListing {
public:
    struct Entry {
        std::uint32_t nameOffset;  // where the name is in the records, a NUL after it
        std::uint16_t nameLength;
        bool isFolder;
        bool isLink;
    };

    std::vector<Entry> entries;
    // The entries (their indexes) that matchedWith matches, found as the folder was read, so
    // that the lister's search after the walker's hands out only those.
    std::shared_ptr<const NamePattern> matchedWith;
    std::vector<std::uint32_t> matches;

    // When the read ended, on the monotonic clock in nanoseconds.
    long long readEnd = 0;
    // Read to the folder's end.
    bool complete = false;

    std::string_view Name(const Entry& entry) const {
        return {records_.get() + entry.nameOffset, entry.nameLength};
    }
    // The name with the NUL that follows it. kRecordsSlack bytes from its start may be read
    // even where less follows it.
    const char* NameWithNul(const Entry& entry) const { return records_.get() + entry.nameOffset; }
    static constexpr size_t kRecordsSlack = 32;
    // Read to its end so recently that nothing can have run in between but the caller's
    // own next search: as good as a second read, which it saves.
    bool Fresh() const;

    // Forgets the entries, keeping the storage of a folder of usual size.
    void Clear();
    // Room for a read of at least `bytes` after the records kept, and the read's bytes kept.
    char* Room(size_t bytes);
    void Keep(size_t bytes) { recordsSize_ += bytes; }
    size_t RecordsSize() const { return recordsSize_; }

private:
    // The records as getdents64 gave them: the names are used where they lie.
    std::unique_ptr<char[]> records_;
    size_t recordsSize_ = 0;
    size_t recordsCapacity_ = 0;
};

// The kernel's error value for an errno of a failed open.
DWORD ErrorFromErrno(int error);

// getdents64: fills buffer with entry records; 0 at the folder's end, -1 with errno set.
ssize_t ReadEntries(int folder, void* buffer, size_t size);
using EntryReader = ssize_t (*)(int folder, void* buffer, size_t size);

// Reads every entry of the open folder on device into listing; at a drive root "." and ".."
// are left out; the entries matchWith matches (when given) are noted. The folder is closed
// when the read ends. A first read that fails is a folder that cannot be read (its error is
// returned); one that fails later keeps the entries read before it.
DWORD ReadFolder(FolderListing& listing, FileDescriptor folder, dev_t device, bool atDriveRoot,
                 FileSystemKinds& kinds, std::shared_ptr<const NamePattern> matchWith,
                 EntryReader reader = ReadEntries);

}  // namespace halvory::posix
