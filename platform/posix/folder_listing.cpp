#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/posix/drive_table.h"

namespace halvory::posix {

namespace {

// File times come from the coarse clock read at the read's start, or from a finer one never
// behind it; the margin leaves room for a clock that runs up to a tick behind.
constexpr long kTimestampMarginNs = 100'000'000;

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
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

long long Nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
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

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
}

bool FolderListing::Unchanged(const FileDescriptor& folder) const {
    struct stat info {};
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) return false;
    // Times in whole seconds may come from a file system that stamps only seconds (ext4 with
    // small inodes), where a change just after the read can carry a time up to a second
    // before it.
    const bool wholeSeconds = info.st_ctim.tv_nsec == 0 && info.st_mtim.tv_nsec == 0;
    const long long margin = kTimestampMarginNs + (wholeSeconds ? 1'000'000'000LL : 0);
    const long long lastChange = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
    return info.st_nlink > 0 && lastChange + margin < Nanoseconds(readStart);
}

int FolderOpener::OpenOnRootMount(const char* path) {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_NO_XDEV;
    return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
}

bool FolderOpener::BelowOffRootFolder(const std::string& path) const {
    return !offRootFolder_.empty() && path.starts_with(offRootFolder_) &&
           (path.size() == offRootFolder_.size() || path[offRootFolder_.size()] == '/');
}

FolderOpener::Opened FolderOpener::Open(const std::string& path) {
    if (root_ == RootMount::Unknown) {
        // The root mount of this process stays its root mount (nothing here changes root),
        // and so does its device; an openat2 refused (old kernel, filter) means never again.
        root_ = RootMount::Unusable;
        FileDescriptor root(OpenOnRootMount("/"));
        struct stat info {};
        if (root.get() >= 0 && fstat(root.get(), &info) == 0) {
            root_ = RootMount::Usable;
            rootDevice_ = info.st_dev;
        }
    }
    if (root_ == RootMount::Usable && !BelowOffRootFolder(path)) {
        FileDescriptor folder(OpenOnRootMount(path.c_str()));
        if (folder.get() >= 0) return {std::move(folder), rootDevice_, 0};
        // Any failure is left to the plain open below to tell, as it would have alone.
        if (errno == EXDEV) offRootFolder_ = path;
    }
    FileDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (folder.get() < 0) return {{}, 0, errno};
    struct stat info {};
    if (fstat(folder.get(), &info) != 0) return {{}, 0, errno};
    return {std::move(folder), info.st_dev, 0};
}

ReadResult ReadFolder(const std::string& path, bool atDriveRoot, FolderOpener& opener) {
    auto listing = std::make_shared<FolderListing>();
    clock_gettime(CLOCK_REALTIME_COARSE, &listing->readStart);

    FolderOpener::Opened opened = opener.Open(path);
    FileDescriptor& folder = opened.folder;
    if (folder.get() < 0) return {nullptr, {}, ErrorFromErrno(opened.error)};
    const FileSystemKind& kind = opener.Kinds().Of(opened.device, folder.get());
    if (kind.pseudo) return {nullptr, {}, ERROR_ACCESS_DENIED};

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

    listing->reusable = complete && kind.localFineTimes;
    if (!listing->reusable) folder = FileDescriptor();
    return {std::move(listing), std::move(folder), ERROR_SUCCESS};
}

}  // namespace halvory::posix
