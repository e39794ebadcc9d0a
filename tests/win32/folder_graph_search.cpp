/*
 * Answers searches and identity questions from a numbered table of folders, whose entries lead to
 * other folders by number, so that many paths can reach one folder. Resolve turns a path into such
 * a number for all of them. FindFirstFileA copies the matching entries into a list under a new
 * handle, FindNextFileA takes them off its front, and FindClose drops it; entries added to a
 * folder meanwhile do not reach an open search.
 */
#include "tests/win32/folder_graph_search.h"

#include <cstring>
#include <utility>

namespace halvory::testing {
namespace {

bool Matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // A leading star compares endings, case included: "*.ini" matches "x.ini" but not "x.INI".
    if (pattern.starts_with('*')) return name.ends_with(pattern.substr(1));
    return pattern == name;
}

}  // namespace

FolderGraphSearch::FolderGraphSearch() { AddFolder(); }

int FolderGraphSearch::AddFolder(std::uint64_t volume, std::uint64_t index) {
    const int number = static_cast<int>(folders_.size());
    // Index 0 asks for the default, so the root, number 0, gets index 1. Explicit indices may
    // repeat.
    folders_.push_back({volume, index ? index : static_cast<std::uint64_t>(number) + 1, {}});
    return number;
}

void FolderGraphSearch::AddFolderEntry(int folder, std::string name, int target,
                                       DWORD attributes, DWORD tag) {
    folders_[folder].entries.push_back({std::move(name), attributes, tag, target});
}

void FolderGraphSearch::AddFile(int folder, std::string name) {
    // Target -1 keeps Resolve from going through a file.
    folders_[folder].entries.push_back({std::move(name), 0x20, 0, -1});
}

int FolderGraphSearch::Resolve(const std::string& path) const {
    // Longer paths fail, as on Windows without long paths; a loop that is not passed over
    // ends there rather than in a stack overflow.
    if (path.rfind("C:\\", 0) != 0 || path.size() >= MAX_PATH) return -1;
    // "." and ".." by the text, as Windows resolves them, never above the root.
    std::vector<int> folders{0};
    // Starts after "C:\" and keeps the folders passed on a stack: "C:\a\..\b" goes root, a, root,
    // b. After a link, ".." therefore returns to the folder holding the link, not to the target's
    // parent. A final backslash adds no empty name, since start then equals the size.
    for (size_t start = 3; start < path.size();) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name == ".") continue;
        if (name == "..") {
            if (folders.size() > 1) folders.pop_back();
            continue;
        }
        int next = -1;
        for (const Entry& entry : folders_[folders.back()].entries) {
            if (entry.name == name && entry.target >= 0) next = entry.target;
        }
        if (next < 0) return -1;
        folders.push_back(next);
    }
    return folders.back();
}

bool FolderGraphSearch::Index(const std::string& path, std::uint64_t* index) {
    // Counted before resolving, so failed calls count too; on failure the caller's index is left
    // untouched.
    ++indexed;
    const int folder = Resolve(path);
    if (folder < 0) return false;
    *index = folders_[folder].index;
    return true;
}

bool FolderGraphSearch::Same(const std::string& first, const std::string& second) {
    ++compared;
    const int one = Resolve(first), other = Resolve(second);
    // Both volume and index must agree, and a path that leads nowhere is not the same even as
    // itself.
    return one >= 0 && other >= 0 && folders_[one].volume == folders_[other].volume &&
           folders_[one].index == folders_[other].index;
}

SearchHandle FolderGraphSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    const std::string text = fileName;
    const size_t slash = text.rfind('\\');
    // The backslash stays on the folder part because Resolve requires "C:\", not "C:".
    const int folder = slash == std::string::npos ? -1 : Resolve(text.substr(0, slash + 1));
    if (folder < 0) {
        error_ = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    std::vector<Entry> found;
    const std::string pattern = text.substr(slash + 1);
    // Decided by folder, not by path: a link back to the root also lists without dots.
    if (folder != 0) {
        for (const char* dots : {".", ".."}) {
            if (Matches(pattern, dots)) found.push_back({dots, dotAttributes, 0, 0});
        }
    }
    for (const Entry& entry : folders_[folder].entries) {
        if (Matches(pattern, entry.name)) found.push_back(entry);
    }
    if (found.empty()) {
        // The folder exists but nothing matched, which callers can tell from the missing path
        // above.
        error_ = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    const SearchHandle search = next_++;
    open_[search] = std::move(found);
    // Delivers the first entry; found is not empty, so this cannot fail.
    FindNextFileA(search, findData);
    return search;
}

BOOL FolderGraphSearch::FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) {
    // A handle that is not open throws here; a list that has run out stays open until FindClose.
    std::vector<Entry>& left = open_.at(search);
    if (left.empty()) {
        error_ = ERROR_NO_MORE_FILES;
        return 0;
    }
    // Copied, because the erase moves the next entry into this place.
    const Entry entry = left.front();
    left.erase(left.begin());
    *findData = {};
    findData->dwFileAttributes = entry.attributes;
    findData->dwReserved0 = entry.tag;
    // Longer names are cut, and the zeroed structure supplies the terminator.
    std::strncpy(findData->cFileName, entry.name.c_str(), sizeof findData->cFileName - 1);
    return 1;
}

BOOL FolderGraphSearch::FindClose(SearchHandle search) { return open_.erase(search) ? 1 : 0; }

}  // namespace halvory::testing
