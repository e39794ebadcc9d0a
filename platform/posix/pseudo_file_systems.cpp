#include "platform/posix/pseudo_file_systems.h"

#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace halvory::posix {

namespace {

constexpr std::array<std::string_view, 26> kPseudoTypes = {
    "proc",     "sysfs",    "devtmpfs",  "devpts",     "cgroup",     "cgroup2",   "debugfs",
    "tracefs",  "securityfs", "pstore",  "bpf",        "configfs",   "fusectl",   "mqueue",
    "hugetlbfs", "binfmt_misc", "efivarfs", "autofs",  "rpc_pipefs", "nsfs",      "selinuxfs",
    "nfsd",     "devfs",    "usbfs",     "sockfs",     "pipefs"};

// statfs magic numbers of the same, for devices the mount table does not name (a mount made
// since it was read, or one seen through another device number).
constexpr std::array<unsigned long, 19> kPseudoMagic = {
    0x9fa0,      0x62656572, 0x1cd1,     0x27e0eb,   0x63677270, 0x64626720, 0x74726163,
    0x73636673,  0x6165676c, 0xcafe4a11, 0x62656570, 0x65735543, 0x19800202, 0x958458f6,
    0x42494e4d,  0xde5e81e4, 0x0187,     0x6e736673, 0xf97cff8c};

}  // namespace

bool IsPseudoFileSystemType(std::string_view type) {
    for (std::string_view pseudo : kPseudoTypes) {
        if (type == pseudo) return true;
    }
    return false;
}

void PseudoFileSystems::ReadMountTable() {
    // Lines read "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [TAGS...] - TYPE SOURCE ...".
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor;
        if (!(fields >> id >> parent >> majorMinor)) continue;
        const size_t separator = line.find(" - ");
        const size_t colon = majorMinor.find(':');
        if (separator == std::string::npos || colon == std::string::npos) continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string type;
        if (!(tail >> type)) continue;
        const dev_t device = makedev(std::stoul(majorMinor.substr(0, colon)),
                                     std::stoul(majorMinor.substr(colon + 1)));
        // A device mounted with several types (rare) counts as pseudo if any says so.
        pseudoByDevice_[device] = pseudoByDevice_[device] || IsPseudoFileSystemType(type);
    }
}

bool PseudoFileSystems::OnPseudoFileSystem(dev_t device, int fd) {
    if (auto known = pseudoByDevice_.find(device); known != pseudoByDevice_.end()) {
        return known->second;
    }
    ReadMountTable();
    if (auto known = pseudoByDevice_.find(device); known != pseudoByDevice_.end()) {
        return known->second;
    }
    struct statfs info {};
    bool pseudo = false;
    if (fstatfs(fd, &info) == 0) {
        for (unsigned long magic : kPseudoMagic) {
            if (static_cast<unsigned long>(info.f_type) == magic) pseudo = true;
        }
    }
    pseudoByDevice_[device] = pseudo;
    return pseudo;
}

}  // namespace halvory::posix
