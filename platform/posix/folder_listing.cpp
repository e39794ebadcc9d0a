#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace halvory::posix {

namespace {

// Between the walker's read of a folder and the lister's search of it nothing is dispatched:
// the walker closes its search, switches the list's repaint off and the lister opens its own.
// That takes microseconds; a read this young is reused, an older one is read again.
constexpr long long kFreshNs = 5'000'000;

// What one getdents64 call is given: most folders fit at once.
constexpr size_t kReadSize = FolderListing::kReadRoom;
// The shortest record getdents64 gives: a name of one byte, its NUL, padded to eight bytes.
constexpr size_t kSmallestRecord = 24;
// Storage a listing keeps for its next folder; one of a huge folder gives the rest back.
constexpr size_t kKeptCapacity = 1 << 20;
constexpr size_t kKeptEntries = kKeptCapacity / kSmallestRecord;

long long MonotonicNow() {
    timespec now{};
    // The coarse clock costs no more than a memory read; its tick is a few milliseconds at most.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

bool IsFolderEntry(int folderFd, const dirent64& entry, bool& isLink) {
    isLink = entry.d_type == DT_LNK;
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    // Only where the file system does not give the type in the entry.
    struct stat info {};
    if (fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    isLink = S_ISLNK(info.st_mode);
    return S_ISDIR(info.st_mode);
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        // A folder swapped for a link (or, beneath the root, for anything leading out of it)
        // is a folder that vanished.
        case ELOOP:
        case EXDEV:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EIO:
        case ENXIO:
        case ENOMEDIUM:
        case ENODEV:
            return ERROR_NOT_READY;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

ssize_t ReadEntries(int folder, void* buffer, size_t size) {
    return getdents64(folder, buffer, size);
}

bool FolderListing::Fresh() const {
    return complete && MonotonicNow() - readEnd < kFreshNs;
}

void EntryArray::Reserve(size_t more) {
    if (capacity_ - size_ >= more) return;
    const size_t capacity = std::max(size_ + more, 2 * capacity_);
    FoundEntry* grown = std::allocator<FoundEntry>().allocate(capacity);
    std::uninitialized_copy_n(entries_, size_, grown);
    Free();
    entries_ = grown;
    capacity_ = capacity;
}

bool FolderListing::IsLink(const Entry& entry) const {
    if (links.empty()) return false;
    const auto index = static_cast<std::uint32_t>(&entry - entries.data());
    return std::binary_search(links.begin(), links.end(), index);
}

void FolderListing::Clear() {
    entries.clear();
    links.clear();
    matches.clear();
    matchedWith.reset();
    block_ = 0;
    used_ = 0;
    complete = false;
    if (blocks_.size() * kBlockSize > kKeptCapacity) {
        blocks_.resize(kKeptCapacity / kBlockSize);
        blocks_.shrink_to_fit();
    }
    if (entries.capacity() > kKeptEntries) {
        entries.Release();
        matches.shrink_to_fit();
        links.shrink_to_fit();
    }
}

char* FolderListing::Room(size_t bytes) {
    // A block too full for the read is left as it is; the next one takes the read.
    if (block_ < blocks_.size() && kBlockSize - used_ < bytes) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize + kRecordsSlack));
    }
    return blocks_[block_].get() + used_;
}

DWORD ReadFolder(FolderListing& listing, int folder, dev_t device, bool atDriveRoot,
                 FileSystemKinds& kinds, std::shared_ptr<const NamePattern> matchWith,
                 EntryReader reader) {
    const FileSystemKind& kind = kinds.Of(device, folder);
    if (kind.pseudo) return ERROR_ACCESS_DENIED;
    listing.Clear();
    const NamePattern* const pattern = matchWith.get();
    listing.matchedWith = std::move(matchWith);

    bool complete = false;
    for (bool first = true;; first = false) {
        char* const buffer = listing.Room(kReadSize);
        ssize_t bytes;
        do {
            bytes = reader(folder, buffer, kReadSize);
        } while (bytes < 0 && errno == EINTR);
        if (bytes < 0) {
            // Not a single entry: no folder that was read, but one that could not be.
            if (first) return ErrorFromErrno(errno);
            // An unreadable rest ends the listing as if the last entry had been reached.
            break;
        }
        if (bytes == 0) {
            complete = true;
            break;
        }
        listing.Keep(static_cast<size_t>(bytes));
        // The system's spelling: "\" in a POSIX name is shown as "/" (a POSIX name holds no
        // "/"). Rare: the next backslash of the records is looked for again only once passed
        // (the records' binary fields hold such bytes too).
        const char* const end = buffer + bytes;
        const char* backslash =
            static_cast<const char*>(std::memchr(buffer, '\\', static_cast<size_t>(bytes)));
        std::int64_t lastOffset = 0;
        listing.entries.Reserve(static_cast<size_t>(bytes) / kSmallestRecord);
        for (ssize_t offset = 0; offset < bytes;) {
            auto* entry = reinterpret_cast<dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            lastOffset = entry->d_off;
            char* const name = entry->d_name;
            if (atDriveRoot && IsDotOrDotDot(name)) continue;
            const size_t length = std::strlen(name);
            // Longer than the entry record can carry, a name no path could open: a cut name
            // would lead elsewhere.
            if (length >= kEntryNameSize) continue;
            bool isLink = false;
            const bool isFolder = IsFolderEntry(folder, *entry, isLink);
            if (backslash && backslash < name) {
                backslash = static_cast<const char*>(
                    std::memchr(name, '\\', static_cast<size_t>(end - name)));
            }
            if (backslash && backslash < name + length) {
                std::replace(name, name + length, '\\', '/');
                backslash = static_cast<const char*>(
                    std::memchr(name + length, '\\', static_cast<size_t>(end - name - length)));
            }
            const auto index = static_cast<std::uint32_t>(listing.entries.size());
            if (pattern && pattern->Matches({name, length})) listing.matches.push_back(index);
            if (isLink) [[unlikely]] listing.links.push_back(index);
            listing.entries.Add({name, length}, isFolder);
        }
        // The end is reached: ext4 tells it in the last entry's offset (the largest 64-bit
        // position), so the further read that would only return nothing is left out.
        if (lastOffset == INT64_MAX && kind.ext4) {
            complete = true;
            break;
        }
    }
    listing.complete = complete;
    listing.readEnd = MonotonicNow();
    return ERROR_SUCCESS;
}

}  // namespace halvory::posix
