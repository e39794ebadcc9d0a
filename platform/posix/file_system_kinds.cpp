#include "platform/posix/file_system_kinds.h"

#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>

namespace halvory::posix {

namespace {

constexpr std::array<std::string_view, 26> kPseudoTypes = {
    "proc",     "sysfs",    "devtmpfs",  "devpts",     "cgroup",     "cgroup2",   "debugfs",
    "tracefs",  "securityfs", "pstore",  "bpf",        "configfs",   "fusectl",   "mqueue",
    "hugetlbfs", "binfmt_misc", "efivarfs", "autofs",  "rpc_pipefs", "nsfs",      "selinuxfs",
    "nfsd",     "devfs",    "usbfs",     "sockfs",     "pipefs"};

struct Magic {
    unsigned long value;
    std::string_view type;
};

// statfs magic numbers, for devices the mount table does not name (a mount made since it was
// read, or one seen through another device number, as btrfs subvolumes are).
constexpr std::array<Magic, 26> kMagic = {{
    {0x9fa0, "proc"},          {0x62656572, "sysfs"},     {0x1cd1, "devpts"},
    {0x27e0eb, "cgroup"},      {0x63677270, "cgroup2"},   {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},   {0x73636673, "securityfs"}, {0x6165676c, "pstore"},
    {0xcafe4a11, "bpf"},       {0x62656570, "configfs"},  {0x65735543, "fusectl"},
    {0x19800202, "mqueue"},    {0x958458f6, "hugetlbfs"}, {0x42494e4d, "binfmt_misc"},
    {0xde5e81e4, "efivarfs"},  {0x0187, "autofs"},        {0x6e736673, "nsfs"},
    {0xf97cff8c, "selinuxfs"}, {0xef53, "ext4"},          {0x58465342, "xfs"},
    {0x9123683e, "btrfs"},     {0x01021994, "tmpfs"},     {0xf2f52010, "f2fs"},
    {0x794c7630, "overlay"},   {0xca451a4e, "bcachefs"},
}};

template <size_t N>
bool OneOf(std::string_view type, const std::array<std::string_view, N>& types) {
    for (std::string_view candidate : types) {
        if (type == candidate) return true;
    }
    return false;
}

}  // namespace

// "proc" gives true, false; "ext4" gives false, true; a type in neither group, such as "xfs",
// gives false for both.
FileSystemKind KindOfType(std::string_view type) {
    return {OneOf(type, kPseudoTypes), type == "ext4"};
}

void FileSystemKinds::ReadMountTable() {
    // Lines read "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [TAGS...] - TYPE SOURCE ...".
    // Read through a descriptor of its own: a stream that cannot open its file (no descriptor
    // left) is not a stream the sanitizers' checks accept.
    std::string text;
    if (FileDescriptor file(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)); file.get() >= 0) {
        char buffer[16384];
        for (ssize_t bytes; (bytes = read(file.get(), buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(bytes));
        }
    }
    std::istringstream table(text);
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
        const dev_t device = makedev(std::strtoul(majorMinor.c_str(), nullptr, 10),
                                     std::strtoul(majorMinor.c_str() + colon + 1, nullptr, 10));
        // A device mounted with several types (rare) is pseudo if any says so.
        const FileSystemKind kind = KindOfType(type);
        auto [known, added] = byDevice_.try_emplace(device, kind);
        if (!added) {
            known->second.pseudo = known->second.pseudo || kind.pseudo;
        }
    }
}

// fd must be open on the device asked about, because the fallback describes the file system behind
// fd and files the result under device.
const FileSystemKind& FileSystemKinds::OfAnother(dev_t device, int fd) {
    lastDevice_ = device;
    auto known = byDevice_.find(device);
    if (known == byDevice_.end()) {
        // Read again at each unknown device, which picks up mounts made since the last reading.
        ReadMountTable();
        known = byDevice_.find(device);
    }
    if (known != byDevice_.end()) return *(last_ = &known->second);
    FileSystemKind kind;
    struct statfs info {};
    if (fstatfs(fd, &info) == 0) {
        for (const Magic& magic : kMagic) {
            if (static_cast<unsigned long>(info.f_type) == magic.value) kind = KindOfType(magic.type);
        }
    }
    // Stored even when fstatfs failed or no magic number matched, so the default kind then stands
    // for this device and the table is not read again for it.
    return *(last_ = &(byDevice_[device] = kind));
}

}  // namespace halvory::posix
