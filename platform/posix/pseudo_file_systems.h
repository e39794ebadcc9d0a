// Tells folders on kernel pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...) from real
// ones. Searches refuse them, so a walk of "/" passes over them as over an unreadable folder.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <unordered_map>

namespace halvory::posix {

bool IsPseudoFileSystemType(std::string_view type);

class PseudoFileSystems {
public:
    // fd is an open folder on the device; read only when the device is new to us.
    bool OnPseudoFileSystem(dev_t device, int fd);

private:
    void ReadMountTable();

    std::unordered_map<dev_t, bool> pseudoByDevice_;
};

}  // namespace halvory::posix
