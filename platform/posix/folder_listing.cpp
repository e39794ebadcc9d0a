#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/posix/drive_table.h"

namespace halvory::posix {

namespace {

// Between the walker's read of a folder and the lister's search of it nothing is dispatched:
// the walker closes its search, switches the list's repaint off and the lister opens its own.
// That takes microseconds; a read this young is reused, an older one is read again.
constexpr long long kFreshNs = 5'000'000;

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

// Room for more elements, growing at least geometrically.
template <typename Container>
void ReserveMore(Container& container, size_t more) {
    const size_t need = container.size() + more;
    if (need > container.capacity()) container.reserve(std::max(need, 2 * container.capacity()));
}

// SwapSeparators on the names, found with memchr: a POSIX name never holds "/", so only the
// backslashes (rare) are to be turned.
void ToSystemSpelling(std::string& names) {
    if (std::memchr(names.data(), '/', names.size())) {
        SwapSeparators(names);
        return;
    }
    char* const end = names.data() + names.size();
    for (char* at = names.data();
         (at = static_cast<char*>(std::memchr(at, '\\', static_cast<size_t>(end - at))));) {
        *at++ = '/';
    }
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

bool FolderListing::Fresh() const {
    return complete && MonotonicNow() - readEnd < kFreshNs;
}

ReadResult ReadFolder(FileDescriptor folder, dev_t device, bool atDriveRoot,
                      FileSystemKinds& kinds) {
    const FileSystemKind& kind = kinds.Of(device, folder.get());
    if (kind.pseudo) return {nullptr, ERROR_ACCESS_DENIED};
    auto listing = std::make_shared<FolderListing>();

    alignas(dirent64) char buffer[32768];
    bool complete = false;
    for (;;) {
        const ssize_t bytes = getdents64(folder.get(), buffer, sizeof buffer);
        if (bytes < 0) {
            if (errno == EINTR) continue;
            // An unreadable rest ends the listing as if the last entry had been reached.
            break;
        }
        if (bytes == 0) {
            complete = true;
            break;
        }
        // Room for this buffer's entries at once: the record length bounds each name.
        size_t records = 0;
        for (ssize_t offset = 0; offset < bytes; ++records) {
            offset += reinterpret_cast<const dirent64*>(buffer + offset)->d_reclen;
        }
        ReserveMore(listing->entries, records);
        ReserveMore(listing->names, static_cast<size_t>(bytes));
        std::int64_t lastOffset = 0;
        for (ssize_t offset = 0; offset < bytes;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            lastOffset = entry->d_off;
            const std::string_view name(entry->d_name);
            if (atDriveRoot && (name == "." || name == "..")) continue;
            // Longer than the entry record can carry, a name no path could open: a cut name
            // would lead elsewhere.
            if (name.size() >= kEntryNameSize) continue;
            bool isLink = false;
            const bool isFolder = IsFolderEntry(folder.get(), *entry, isLink);
            listing->entries.push_back({static_cast<std::uint32_t>(listing->names.size()),
                                        static_cast<std::uint16_t>(name.size()), isFolder,
                                        isLink});
            listing->names += name;
        }
        // The end is reached: ext4 tells it in the last entry's offset (the largest 64-bit
        // position), so the further read that would only return nothing is left out.
        if (lastOffset == INT64_MAX && kind.ext4) {
            complete = true;
            break;
        }
    }
    ToSystemSpelling(listing->names);

    listing->complete = complete;
    listing->readEnd = MonotonicNow();
    return {std::move(listing), ERROR_SUCCESS};
}

}  // namespace halvory::posix
