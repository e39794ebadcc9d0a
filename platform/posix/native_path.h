// A path as the system shows it ("C:\etc\ssh\sshd_config") and the file's own path on Linux
// ("/etc/ssh/sshd_config"), both ways, through a drive table and the separator swap: "\" and
// "/" trade places in every name, so a name shown with "/" holds a "\" on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/drive_table.h"

namespace halvory::posix {

// The POSIX path a drive path names, byte for byte; nullopt when it names no drive of the
// table. "." and ".." are kept as they are: the path names what the line shows.
std::optional<std::string> NativePath(const DriveTable& drives, std::string_view shownPath);

// The drive path under which the system shows an absolute POSIX path: under the drive whose
// root holds it most closely; nullopt when no drive holds it.
std::optional<std::string> ShownPath(const DriveTable& drives, std::string_view nativePath);

}  // namespace halvory::posix
