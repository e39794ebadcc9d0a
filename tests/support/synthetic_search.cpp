/*
 * Serves file searches from a folder tree held in memory. Adding a path creates its missing
 * parents, each listed as an entry of the folder above, and folders are found by a normalized key.
 * An open search remembers its folder, its pattern and a position; opening and advancing both go
 * through Deliver, which moves that position to the next matching name. Each search call leaves
 * its outcome in lastError_.
 */
#include "tests/support/synthetic_search.h"

#include <cctype>
#include <cstring>

namespace halvory::testing {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Folder names are matched as they are spelled, as on Linux (Windows would ignore their case);
// only the drive letter is matched in either case, as both platforms do.
std::string FolderKey(std::string_view path) {
    // "c:" becomes "C:\" and "c:\a" becomes "C:\a\", so a folder has one key whether or not the
    // caller wrote the final backslash.
    std::string key(path);
    if (!key.empty()) key[0] = Upper(key[0]);
    if (key.size() == 2 && key[1] == ':') key += '\\';
    if (key.empty() || key.back() != '\\') key += '\\';
    return key;
}

bool Matches(std::string_view pattern, std::string_view name) {
    // Takes names without a dot too. The recursion also passes through here, so "a*.*" matches
    // "abc": after the a, the rest is "*.*".
    if (pattern == "*.*") return true;
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        // The star tries every length from nothing to the whole name, hence <=. For "*b" and "ab",
        // skip 0 fails on the a and skip 1 matches.
        for (size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(pattern.substr(1), name.substr(skip))) return true;
        }
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] != '?' && Upper(pattern[0]) != Upper(name[0])) return false;
    return Matches(pattern.substr(1), name.substr(1));
}

void Fill(WIN32_FIND_DATA* findData, std::string_view name, bool folder) {
    // The zeroing also supplies the NUL after the name, which memcpy does not copy, so a name must
    // be shorter than cFileName.
    std::memset(findData, 0, sizeof *findData);
    findData->dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    std::memcpy(findData->cFileName, name.data(), name.size());
}

}  // namespace

SyntheticSearch::Node& SyntheticSearch::Made(std::string_view path) {
    const std::string key = FolderKey(path);
    auto found = folders_.find(key);
    // Returning early keeps a folder from being listed twice in its parent.
    if (found != folders_.end()) return found->second;
    // Starts before the closing backslash. For "C:\A\B\" it finds index 4, giving the parent
    // "C:\A\" and the name "B"; for "C:\" it finds nothing, which ends the recursion.
    const size_t parentEnd = key.rfind('\\', key.size() - 2);
    if (parentEnd != std::string::npos) {
        Made(std::string_view(key).substr(0, parentEnd + 1))
            .entries.push_back({key.substr(parentEnd + 1, key.size() - parentEnd - 2), true});
    }
    return folders_[key];
}

void SyntheticSearch::Add(std::string_view path, bool folder) {
    if (folder) {
        Made(path);
        return;
    }
    const size_t end = path.rfind('\\');
    Made(path.substr(0, end + 1)).entries.push_back({std::string(path.substr(end + 1)), false});
}

void SyntheticSearch::Folder(std::string_view path) { Add(path, true); }
void SyntheticSearch::File(std::string_view path) { Add(path, false); }

void SyntheticSearch::NumberedFolders(std::string_view folder, int count,
                                      std::string_view prefix) {
    std::string path = FolderKey(folder);
    const size_t base = path.size();
    for (int i = 0; i < count; ++i) {
        // Cuts the previous name off again: "C:\A" with prefix "d" gives "C:\A\d0", then
        // "C:\A\d1".
        path.resize(base);
        path.append(prefix).append(std::to_string(i));
        Folder(path);
    }
}

void SyntheticSearch::NumberedFiles(std::string_view folder, int count, std::string_view suffix) {
    Node& node = Made(folder);
    // Entries are appended without a check for duplicates, so a second call on the same folder
    // repeats the names from 0.
    for (int i = 0; i < count; ++i) node.entries.push_back({std::to_string(i) += suffix, false});
}

DWORD SyntheticSearch::GetLogicalDrives() {
    DWORD drives = 0;
    for (const auto& [key, node] : folders_) {
        // A three-character key is a drive root such as "C:\", which sets bit 2. FolderKey's
        // upper-case letter keeps the shift counted from A.
        if (key.size() == 3) drives |= DWORD{1} << (key[0] - 'A');
    }
    return drives;
}

bool SyntheticSearch::Deliver(Search& search, WIN32_FIND_DATA* findData) {
    // Positions 0 and 1 stand for "." and ".." outside a root, so position 2 is the first real
    // entry; in a root, position 0 is.
    const size_t dots = search.atRoot ? 0 : 2;
    for (; search.next < dots + search.node->entries.size(); ++search.next) {
        const bool dot = search.next < dots;
        const std::string_view name =
            dot ? std::string_view("..").substr(0, search.next + 1)
                : std::string_view(search.node->entries[search.next - dots].name);
        if (Matches(search.pattern, name)) {
            Fill(findData, name, dot || search.node->entries[search.next - dots].folder);
            // The return skips the loop's own increment; without this the next call would deliver
            // the same name again.
            ++search.next;
            return true;
        }
    }
    return false;
}

SearchHandle SyntheticSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    const std::string_view text(fileName);
    const size_t end = text.rfind('\\');
    const auto folder = end == std::string_view::npos
                            ? folders_.end()
                            : folders_.find(FolderKey(text.substr(0, end + 1)));
    if (folder == folders_.end()) {
        lastError_ = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    Search search{&folder->second, std::string(text.substr(end + 1)), folder->first.size() == 3, 0};
    // A known folder with no match fails here and no handle is issued. Below a root, "*.*" at
    // least finds ".", while an empty root has nothing to return.
    if (!Deliver(search, findData)) {
        lastError_ = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    lastError_ = ERROR_SUCCESS;
    open_.emplace(nextHandle_, std::move(search));
    return nextHandle_++;
}

BOOL SyntheticSearch::FindNextFileA(SearchHandle handle, WIN32_FIND_DATA* findData) {
    const auto search = open_.find(handle);
    if (search == open_.end()) {
        lastError_ = ERROR_INVALID_HANDLE;
        return 0;
    }
    if (!Deliver(search->second, findData)) {
        // The search stays open at its end and still needs FindClose.
        lastError_ = ERROR_NO_MORE_FILES;
        return 0;
    }
    lastError_ = ERROR_SUCCESS;
    return 1;
}

BOOL SyntheticSearch::FindClose(SearchHandle handle) {
    if (open_.erase(handle) == 0) {
        lastError_ = ERROR_INVALID_HANDLE;
        return 0;
    }
    lastError_ = ERROR_SUCCESS;
    return 1;
}

}  // namespace halvory::testing
