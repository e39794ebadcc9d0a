// What a Find Files pattern names. One that begins with a drive ("C:\etc\*.conf", "C:*.txt")
// names the folder to search, with all below it, and what to look for in each folder ("*.conf");
// any other is looked for as typed, folder part and all ("sub\*.txt"), on every drive.
#pragma once

#include <string>
#include <string_view>

#include "core/folder_path.h"

namespace halvory {

// Whether the pattern begins with a drive: its second character is ":".
inline bool NamesAFolder(std::string_view pattern) {
    return pattern.size() >= 2 && pattern[1] == ':';
}
// The folder a pattern that begins with a drive names, as a folder path with its drive letter
// in upper case and its "." and ".." resolved: "c:\etc\ssh\..\*.conf" -> "C:\etc\".
std::string NamedFolder(std::string_view pattern);
// What each folder is searched for: what follows the named folder, or the pattern as typed.
// Asked for every folder a walk lists.
inline std::string_view SearchedPart(std::string_view pattern) {
    if (!NamesAFolder(pattern)) return pattern;
    const std::string_view rest = pattern.substr(2);
    return rest.substr(FolderPartOf(rest).size());
}

}  // namespace halvory
