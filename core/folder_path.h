// Folder paths ("C:\a\b\"): a folder path joined with a relative folder part as the file search
// resolves it, so that a line built from the two names the folder that was searched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvory {

// Appends to folder (a path ending in a backslash, "C:\a\") the folder part relative
// ("sub\", "..\x\", ".\"): "." and empty parts are dropped, ".." takes back the folder's last
// name but never its drive root ("C:\"), as the kernel's path resolution does. The result ends
// in a backslash.
void AppendFolderPart(std::string& folder, std::string_view relative);

// The part of a pattern up to and including its last backslash ("" when it has none). A byte
// loop: a pattern is short, and nearly always holds no backslash.
inline std::string_view FolderPartOf(std::string_view pattern) {
    for (size_t i = pattern.size(); i-- > 0;) {
        if (pattern[i] == '\\') return pattern.substr(0, i + 1);
    }
    return {};
}

}  // namespace halvory
