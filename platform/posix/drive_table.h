// Drive letters mapped onto POSIX folders, and drive paths ("C:\a\b\*.txt") turned into the
// POSIX folder they name and the pattern that follows it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_search.h"

namespace halvory::posix {

class DriveTable {
public:
    // The program's own table: one drive, C:, whose root is "/".
    static DriveTable Default();
    // "C=/some/folder"; nullopt when the text is not of that form.
    static std::optional<std::pair<char, std::string>> ParseAssignment(std::string_view text);

    // root must name a folder; a trailing slash is dropped. letter in either case.
    void Assign(char letter, std::string root);
    const std::string* Root(char letter) const {
        const int index = Index(letter);
        return index >= 0 && present_[index] ? &roots_[index] : nullptr;
    }
    DWORD Mask() const;
    // 0 to 25 for a letter in either case, -1 for anything else.
    static int Index(char letter) {
        if (letter >= 'a' && letter <= 'z') return letter - 'a';
        if (letter >= 'A' && letter <= 'Z') return letter - 'A';
        return -1;
    }

private:
    std::array<std::string, 26> roots_;
    std::array<bool, 26> present_{};
};

struct ResolvedSearch {
    std::string folder;   // POSIX path of the folder, no trailing slash ("/" for "/")
    std::string pattern;  // the part after the last backslash, as the system spells names
    bool atDriveRoot = false;
};

// Folder names are the system's: "/" in a name stands for a POSIX "\" (a POSIX name can hold a
// backslash but never a slash). "." and ".." in the folder part are resolved by name, and never
// above the drive's root. On failure, the kernel's error value.
struct ResolveResult {
    std::optional<ResolvedSearch> search;
    DWORD error = ERROR_SUCCESS;
};
ResolveResult ResolveSearchPath(const DriveTable& drives, std::string_view fileName);

// Turns POSIX names into the system's spelling and back: "\" and "/" swap places.
void SwapSeparators(std::span<char> names);

}  // namespace halvory::posix
