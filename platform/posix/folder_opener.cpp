#include "platform/posix/folder_opener.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <algorithm>

namespace halvory::posix {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
// A hop on the way to a deep folder is only looked up, never read.
constexpr int kHopFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// The longest path one openat2 is given: a deeper folder is reached in hops this long.
constexpr size_t kHopLength = PATH_MAX - 1;
// Links followed on the way to a typed folder before it counts as a loop, as Linux does.
constexpr int kMaxLinksFollowed = 40;

// How often an open the kernel could not make sure of is asked again.
constexpr int kRetriesAfterARace = 256;

int OpenAt2(int dir, const char* path, int flags, std::uint64_t resolve) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = resolve;
    // Scoped to a folder, a ".." on the way is answered EAGAIN when a rename anywhere on the
    // machine raced it: to be asked again, as openat2(2) says.
    for (int attempt = 0;; ++attempt) {
        const int fd = static_cast<int>(syscall(SYS_openat2, dir, path, &how, sizeof how));
        if (fd >= 0 || errno != EAGAIN || attempt == kRetriesAfterARace) return fd;
    }
}

// The kernel's name of an open folder, "" when it cannot tell (no /proc, too deep).
std::string KernelName(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string name(PATH_MAX, '\0');
    const ssize_t size = readlink(link.c_str(), name.data(), name.size());
    if (size <= 0 || static_cast<size_t>(size) >= name.size() || name[0] != '/') return {};
    name.resize(static_cast<size_t>(size));
    return name;
}

FolderOpener::Opened Failed(int error) {
    FolderOpener::Opened opened;
    opened.error = error;
    return opened;
}

// inode 0: not asked.
FolderOpener::Opened Found(FileDescriptor folder, dev_t device, ino_t inode,
                           std::string physical = {}) {
    FolderOpener::Opened opened;
    opened.folder = std::move(folder);
    opened.device = device;
    opened.inode = inode;
    opened.physical = std::move(physical);
    return opened;
}

bool SameFile(int fd, const struct stat& other) {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_dev == other.st_dev && info.st_ino == other.st_ino;
}

}  // namespace

FolderOpener::DriveRoot* FolderOpener::Root(char drive, const std::string& rootPath,
                                            int& error) {
    const int index = (drive | 0x20) - 'a';
    if (index < 0 || index >= 26) {
        error = ENOENT;
        return nullptr;
    }
    DriveRoot& root = roots_[index];
    if (root.folder.get() >= 0 && root.rootPath == rootPath) return &root;
    // The table's root is the program's own setting: the one path opened as given.
    root = DriveRoot{};
    FileDescriptor folder(open(rootPath.c_str(), kFolderFlags));
    struct stat info {};
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) {
        error = errno;
        return nullptr;
    }
    root.folder = std::move(folder);
    root.device = info.st_dev;
    root.inode = info.st_ino;
    root.canonical = KernelName(root.folder.get());
    if (root.canonical == "/") root.canonical.clear();
    else if (root.canonical.empty()) root.canonical = "?";  // matches no kernel name
    root.rootPath = rootPath;
    return &root;
}

int FolderOpener::OpenBeneath(int dir, const std::string& relative, int flags, bool sameMount) {
    const std::uint64_t resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS |
                                  (sameMount ? RESOLVE_NO_XDEV : 0);
    if (!openat2Missing_ && relative.size() < PATH_MAX) {
        const int fd = OpenAt2(dir, relative.c_str(), flags, resolve);
        if (fd >= 0 || errno != ENOSYS) return fd;
        openat2Missing_ = true;
    }
    if (openat2Missing_) {
        // Opened one name at a time, nothing would prove that no mount point was crossed.
        if (sameMount) {
            errno = EXDEV;
            return -1;
        }
        return OpenByName(dir, relative, flags);
    }
    return OpenInHops(dir, relative, flags, resolve);
}

int FolderOpener::OpenInHops(int dir, const std::string& relative, int flags,
                             std::uint64_t resolve) {
    FileDescriptor hop;
    int at = dir;
    size_t start = 0;
    for (;;) {
        size_t end = relative.size();
        if (end - start > kHopLength) {
            end = relative.rfind('/', start + kHopLength);
            if (end == std::string::npos || end <= start) {
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const std::string part = relative.substr(start, end - start);
        const bool last = end == relative.size();
        const int fd = OpenAt2(at, part.c_str(), last ? flags : kHopFlags, resolve);
        if (fd < 0 || last) return fd;
        hop = FileDescriptor(fd);
        at = fd;
        start = end + 1;
    }
}

int FolderOpener::OpenByName(int dir, const std::string& relative, int flags) {
    // Each name in place, ended by a NUL instead of its "/".
    names_.assign(relative.c_str(), relative.size() + 1);
    char* name = names_.data();
    char* const end = name + relative.size();
    // Each hop is closed as soon as the next name is open in it.
    int at = dir;
    for (;;) {
        auto* slash = static_cast<char*>(std::memchr(name, '/', static_cast<size_t>(end - name)));
        if (slash) *slash = '\0';
        const int fd = openat(at, name, (slash ? kHopFlags : flags) | O_NOFOLLOW);
        // A close that succeeds leaves errno as the open set it.
        if (at != dir) close(at);
        if (fd < 0 || !slash) return fd;
        at = fd;
        name = slash + 1;
    }
}

FolderOpener::Opened FolderOpener::OpenRoot(DriveRoot& root) {
    FileDescriptor folder(openat(root.folder.get(), ".", kFolderFlags));
    if (folder.get() < 0) return Failed(errno);
    return Found(std::move(folder), root.device, root.inode);
}

FolderOpener::Opened FolderOpener::OpenWalked(char drive, const std::string& rootPath,
                                              const std::string& physical) {
    int error = 0;
    DriveRoot* root = Root(drive, rootPath, error);
    if (!root) return Failed(error);
    if (physical.empty()) return OpenRoot(*root);

    const std::string& off = root->offMountFolder;
    const bool belowOff = !off.empty() && physical.starts_with(off) &&
                          (physical.size() == off.size() || physical[off.size()] == '/');
    if (!belowOff && !openat2Missing_) {
        // Crossing no mount point, the folder is on the root's device: no fstat for it.
        FileDescriptor folder(OpenBeneath(root->folder.get(), physical, kFolderFlags, true));
        if (folder.get() >= 0) return Found(std::move(folder), root->device, 0);
        if (errno != EXDEV) return Failed(errno);
        root->offMountFolder = physical;
    }
    FileDescriptor folder(OpenBeneath(root->folder.get(), physical, kFolderFlags, false));
    struct stat info;  // filled by an fstat that succeeds, read only then
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) return Failed(errno);
    return Found(std::move(folder), info.st_dev, info.st_ino);
}

FolderOpener::Opened FolderOpener::OpenChild(int parent, dev_t parentDevice, const char* name) {
    constexpr std::uint64_t kNoLink =
        RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    FileDescriptor folder;
    if (!openat2Missing_) {
        folder = FileDescriptor(OpenAt2(parent, name, kFolderFlags, kNoLink | RESOLVE_NO_XDEV));
        if (folder.get() >= 0) return Found(std::move(folder), parentDevice, 0);
        if (errno == ENOSYS) {
            openat2Missing_ = true;
        } else if (errno != EXDEV) {
            return Failed(errno);
        } else {
            // A mount point: opened across it, its device and inode asked below.
            folder = FileDescriptor(OpenAt2(parent, name, kFolderFlags, kNoLink));
        }
    }
    // Without openat2 nothing tells a mount point crossed: the device and inode are asked.
    if (openat2Missing_) folder = FileDescriptor(openat(parent, name, kFolderFlags | O_NOFOLLOW));
    struct stat info;  // filled by an fstat that succeeds, read only then
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) return Failed(errno);
    return Found(std::move(folder), info.st_dev, info.st_ino);
}

FolderOpener::Opened FolderOpener::OpenBelow(int dir, const std::string& relative) {
    FileDescriptor folder(OpenBeneath(dir, relative, kFolderFlags, false));
    struct stat info;  // filled by an fstat that succeeds, read only then
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) return Failed(errno);
    return Found(std::move(folder), info.st_dev, info.st_ino);
}

FolderOpener::Opened FolderOpener::OpenAbove(int folder, size_t levels) {
    std::string up;
    for (size_t i = 0; i < levels; ++i) up.append(i == 0 ? ".." : "/..");
    // ".." is no link: it leads to where the folder is now.
    FileDescriptor above(openat(folder, up.c_str(), kFolderFlags | O_NOFOLLOW));
    struct stat info;  // filled by an fstat that succeeds, read only then
    if (above.get() < 0 || fstat(above.get(), &info) != 0) return Failed(errno);
    return Found(std::move(above), info.st_dev, info.st_ino);
}

FolderOpener::Opened FolderOpener::OpenTyped(char drive, const std::string& rootPath,
                                             const std::string& logical) {
    int error = 0;
    DriveRoot* root = Root(drive, rootPath, error);
    if (!root) return Failed(error);
    if (logical.empty()) return OpenRoot(*root);
    if (logical.size() >= PATH_MAX) return Failed(ENAMETOOLONG);

    if (!openat2Missing_) {
        // In the drive as if it were the whole machine: ".." and absolute links stop at its
        // root. Magic links (/proc/self/root, cwd, exe, fd/*) are refused.
        FileDescriptor folder(OpenAt2(root->folder.get(), logical.c_str(), kFolderFlags,
                                      RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS));
        if (folder.get() < 0 && errno != ENOSYS) return Failed(errno);
        if (folder.get() >= 0) {
            struct stat info {};
            if (fstat(folder.get(), &info) != 0) return Failed(errno);
            // Where the links led, below the root, proved by opening it again without them.
            const std::string name = KernelName(folder.get());
            const std::string& base = root->canonical;
            for (std::string physical : {name.size() > base.size() + 1 && name.starts_with(base) &&
                                                 name[base.size()] == '/'
                                             ? name.substr(base.size() + 1)
                                             : std::string(),
                                         logical}) {
                if (physical.empty()) continue;
                FileDescriptor check(
                    OpenBeneath(root->folder.get(), physical, kHopFlags, false));
                // No descriptor for the check: nothing is known of where the links led.
                if (check.get() < 0 && (errno == EMFILE || errno == ENFILE)) return Failed(errno);
                if (check.get() >= 0 && SameFile(check.get(), info)) {
                    return Found(std::move(folder), info.st_dev, info.st_ino, std::move(physical));
                }
            }
            if (SameFile(root->folder.get(), info)) {
                return Found(std::move(folder), info.st_dev, info.st_ino);
            }
            return Failed(ELOOP);
        }
        openat2Missing_ = true;
    }
    return OpenTypedByName(*root, logical);
}

std::string FolderOpener::Join(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty()) path += '/';
        path += name;
    }
    return path;
}

FolderOpener::Opened FolderOpener::OpenTypedByName(DriveRoot& root, const std::string& logical) {
    // The names still to take, the next one last, and those taken, which hold no link.
    std::vector<std::string> pending, taken;
    auto push = [&pending](std::string_view path) {
        std::vector<std::string> names;
        for (size_t start = 0; start <= path.size();) {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            names.emplace_back(path.substr(start, end - start));
            start = end + 1;
        }
        pending.insert(pending.end(), names.rbegin(), names.rend());
    };
    push(logical);
    const int rootFd = root.folder.get();
    FileDescriptor current(openat(rootFd, ".", kHopFlags));
    int links = 0;
    while (current.get() >= 0 && !pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!taken.empty()) taken.pop_back();
            current = FileDescriptor(taken.empty() ? openat(rootFd, ".", kHopFlags)
                                                   : OpenBeneath(rootFd, Join(taken), kHopFlags, false));
            continue;
        }
        struct stat info {};
        if (fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return Failed(errno);
        }
        if (S_ISLNK(info.st_mode)) {
            // A link of a pseudo file system may be a magic one: what it leads to is refused
            // as the pseudo file system itself is.
            struct stat here {};
            if (fstat(current.get(), &here) != 0) return Failed(errno);
            if (kinds_.Of(here.st_dev, current.get()).pseudo) return Failed(EACCES);
            if (++links > kMaxLinksFollowed) return Failed(ELOOP);
            std::string target(PATH_MAX, '\0');
            const ssize_t size = readlinkat(current.get(), name.c_str(), target.data(), target.size());
            if (size <= 0 || static_cast<size_t>(size) >= target.size()) {
                return Failed(size < 0 ? errno : ENAMETOOLONG);
            }
            target.resize(static_cast<size_t>(size));
            // An absolute link's target is taken from the drive's root.
            if (target[0] == '/') {
                taken.clear();
                current = FileDescriptor(openat(rootFd, ".", kHopFlags));
            }
            push(target);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) return Failed(ENOTDIR);
        current = FileDescriptor(openat(current.get(), name.c_str(), kHopFlags | O_NOFOLLOW));
        taken.push_back(name);
    }
    if (current.get() < 0) return Failed(errno);
    std::string physical = Join(taken);
    FileDescriptor folder(physical.empty() ? openat(rootFd, ".", kFolderFlags)
                                           : OpenBeneath(rootFd, physical, kFolderFlags, false));
    struct stat info {};
    if (folder.get() < 0 || fstat(folder.get(), &info) != 0) return Failed(errno);
    // Changed while it was being taken apart: as if it had vanished.
    if (!SameFile(current.get(), info)) return Failed(ENOENT);
    return Found(std::move(folder), info.st_dev, info.st_ino, std::move(physical));
}

}  // namespace halvory::posix
