/*
 * Each direction replaces the drive's part of the path as a prefix and swaps separators only in
 * the names after it.
 */
#include "platform/posix/native_path.h"

namespace halvory::posix {

std::optional<std::string> NativePath(const DriveTable& drives, std::string_view shownPath) {
    if (shownPath.size() < 3 || shownPath[1] != ':' || shownPath[2] != '\\') return std::nullopt;
    const std::string* root = drives.Root(shownPath[0]);
    if (!root) return std::nullopt;
    std::string names(shownPath.substr(3));
    SwapSeparators(names);
    if (names.empty()) return *root;
    std::string native = *root;
    // The root "/" already ends in a slash: C:\etc must give /etc, not //etc.
    if (native.back() != '/') native += '/';
    return native + names;
}

std::optional<std::string> ShownPath(const DriveTable& drives, std::string_view nativePath) {
    if (!nativePath.starts_with('/')) return std::nullopt;
    const std::string* best = nullptr;
    char letter = 0;
    for (char l = 'A'; l <= 'Z'; ++l) {
        const std::string* root = drives.Root(l);
        if (!root) continue;
        // A root ends at a whole name: /mnt/d holds /mnt/d/x but not /mnt/data.
        const bool holds = *root == "/" ||
                           (nativePath.starts_with(*root) &&
                            (nativePath.size() == root->size() || nativePath[root->size()] == '/'));
        // The longest root wins; between equal ones, the first letter.
        if (holds && (!best || root->size() > best->size())) {
            best = root;
            letter = l;
        }
    }
    if (!best) return std::nullopt;
    // The min keeps substr in range when the path is the root itself, which leaves no names.
    std::string names(
        nativePath.substr(*best == "/" ? 1 : std::min(nativePath.size(), best->size() + 1)));
    SwapSeparators(names);
    return std::string{letter, ':', '\\'} + names;
}

}  // namespace halvory::posix
