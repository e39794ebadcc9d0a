// What the search needs to know of the file system a folder is on, asked once a device: whether
// it is a kernel pseudo file system (proc, sysfs, devtmpfs, cgroup, ...), which searches refuse
// so that a walk of "/" passes over them as over an unreadable folder; whether it is ext4, whose
// last entry of a read tells that the folder's end is reached.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <unordered_map>

namespace halvory::posix {

struct FileSystemKind {
    bool pseudo = false;
    bool ext4 = false;
};

FileSystemKind KindOfType(std::string_view type);

class FileSystemKinds {
public:
    // fd is an open folder on the device; read only when the device is new to us.
    const FileSystemKind& Of(dev_t device, int fd) {
        if (last_ && device == lastDevice_) return *last_;
        return OfAnother(device, fd);
    }

private:
    const FileSystemKind& OfAnother(dev_t device, int fd);
    void ReadMountTable();

    std::unordered_map<dev_t, FileSystemKind> byDevice_;
    // The device asked last (a walk stays on one for long), whose entry stays where it is.
    dev_t lastDevice_ = 0;
    const FileSystemKind* last_ = nullptr;
};

}  // namespace halvory::posix
