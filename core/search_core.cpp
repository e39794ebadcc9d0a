#include "core/search_core.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/find_pattern.h"
#include "core/folder_path.h"

namespace halvory {

namespace {

// Closes a search that is still open when an exception (ProgramEnded, an allocation failure)
// unwinds through its owner.
class OpenSearch {
public:
    OpenSearch(FileSearch& files, SearchHandle handle) : files_(files), handle_(handle) {}
    OpenSearch(const OpenSearch&) = delete;
    OpenSearch& operator=(const OpenSearch&) = delete;
    ~OpenSearch() {
        if (handle_ != INVALID_HANDLE_VALUE) files_.FindClose(handle_);
    }
    void Close() { files_.FindClose(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

private:
    FileSearch& files_;
    SearchHandle handle_;
};

}  // namespace

std::string_view EntryName(const WIN32_FIND_DATA& entry) {
    return {entry.cFileName, strnlen(entry.cFileName, sizeof entry.cFileName)};
}

SearchHandle FindFirstWhole(FileSearch& files, const std::string& fileName,
                            WIN32_FIND_DATA* findData) {
    if (fileName.find('\0') != std::string::npos) return INVALID_HANDLE_VALUE;
    return files.FindFirstFileA(fileName.c_str(), findData);
}

namespace {

// A text built for one call that keeps nothing of it (a strip line, a search string): the
// buffer is used again by the next, so that it costs no allocation.
std::string& Scratch(std::string_view first, std::string_view second) {
    thread_local std::string text;
    text.assign(first).append(second);
    return text;
}

}  // namespace

void SearchCore::WalkFolder(const std::string& path) {
    toolkit_.StripClear();
    toolkit_.StripPrint(Scratch("Searching ", path));
    toolkit_.DoEvents();
    if (!state_.Running) return;

    // The collected subfolder names, each ended by a NUL (which no name holds), in order.
    std::string SubFolders;
    state_.WalkHandle = FindFirstWhole(files_, Scratch(path, "*.*"), &state_.FindData);
    if (state_.WalkHandle != INVALID_HANDLE_VALUE) {
        // Closed also when collecting a name fails to allocate and abandons the walk.
        OpenSearch search(files_, state_.WalkHandle);
        do {
            const WIN32_FIND_DATA& entry = state_.FindData;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Drops "." and "..", and every folder whose name begins with a full stop
                // together with all below it.
                if (entry.cFileName[0] != '.') {
                    if (!state_.FindMode) ++state_.FolderCount;
                    SubFolders.append(EntryName(entry)).push_back('\0');
                }
            } else if (!state_.FindMode) {
                ++state_.FileCount;
            }
        } while (files_.FindNextFileA(state_.WalkHandle, &state_.FindData));
        search.Close();
    }

    if (state_.FindMode) {
        toolkit_.SendMessageA(state_.ListWindow, WM_SETREDRAW, 0, 0);
        ListMatches(path);
        toolkit_.SendMessageA(state_.ListWindow, WM_VSCROLL, SB_BOTTOM, 0);
        toolkit_.SendMessageA(state_.ListWindow, WM_SETREDRAW, 1, 0);
    }

    // No check of Running here: after a stop each collected subfolder still shows its
    // "Searching " line once and returns at the check above.
    std::string child;
    for (size_t start = 0; start < SubFolders.size();) {
        const size_t end = SubFolders.find('\0', start);
        child.assign(path).append(SubFolders, start, end - start).push_back('\\');
        WalkFolder(child);
        start = end + 1;
    }
}

void SearchCore::ListMatches(const std::string& path) {
    // A pattern that begins with a drive named the folder the walk started on; each folder is
    // searched for what follows it.
    const std::string_view searched = SearchedPart(state_.FileSpec);
    state_.MatchHandle = FindFirstWhole(files_, Scratch(path, searched), &state_.FindData);
    if (state_.MatchHandle == INVALID_HANDLE_VALUE) return;
    OpenSearch search(files_, state_.MatchHandle);

    // The folder that was searched: a pattern's folder part ("sub\", "..\") is resolved into
    // the line, so that every line is the real path of its entry.
    std::string line;
    line.reserve(path.size() + MAX_PATH);
    line.assign(path);
    AppendFolderPart(line, FolderPartOf(searched));
    const size_t folderLength = line.size();
    do {
        toolkit_.DoEvents();
        if (!state_.Running) break;
        line.resize(folderLength);
        line.append(EntryName(state_.FindData));
        toolkit_.SendMessageA(state_.ListWindow, LB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(line.c_str()));
    } while (files_.FindNextFileA(state_.MatchHandle, &state_.FindData));
    search.Close();
}

}  // namespace halvory
