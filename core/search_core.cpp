#include "core/search_core.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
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

namespace {

// The search string at the end of text, from its offset: a std::string's own NUL ends it. A
// NUL is looked for from checkFrom on (before it the text is known to hold none).
SearchHandle FindFirstAtEnd(FileSearch& files, const std::string& text, size_t offset,
                            WIN32_FIND_DATA* findData, size_t checkFrom = 0) {
    // A byte loop: what is left to check is a short pattern, or nothing.
    for (size_t i = std::max(checkFrom, offset); i < text.size(); ++i) {
        if (text[i] == '\0') return INVALID_HANDLE_VALUE;
    }
    return files.FindFirstFileA(text.c_str() + offset, findData);
}

}  // namespace

SearchHandle FindFirstWhole(FileSearch& files, const std::string& fileName,
                            WIN32_FIND_DATA* findData) {
    return FindFirstAtEnd(files, fileName, 0, findData);
}

namespace {

constexpr std::string_view kSearching = "Searching ";
constexpr std::string_view kEverything = "*.*";

// The depth of the walk, given back however a folder's walk ends.
class Deeper {
public:
    explicit Deeper(size_t& depth) : depth_(++depth) {}
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;
    ~Deeper() { --depth_; }

private:
    size_t& depth_;
};

// Tells the search that the walk is in a folder, and that it has left it however its visit
// ends.
class InFolder {
public:
    InFolder(FileSearch& files, std::string_view name) : files_(files) { files_.EnterFolder(name); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    ~InFolder() { files_.LeaveFolder(); }

private:
    FileSearch& files_;
};

// Takes off what a walk or a search added to a text, however it ends.
class Truncate {
public:
    explicit Truncate(std::string& text) : text_(text), size_(text.size()) {}
    Truncate(const Truncate&) = delete;
    Truncate& operator=(const Truncate&) = delete;
    ~Truncate() { text_.resize(size_); }

private:
    std::string& text_;
    size_t size_;
};

}  // namespace

void SearchCore::StopWhenOutOfDescriptors() {
    if (files_.GetLastError() == ERROR_TOO_MANY_OPEN_FILES) {
        throw std::runtime_error(
            "too many files are open for the search to go on; the limit of open files is too "
            "low for it.");
    }
}

void SearchCore::WalkFolder(const std::string& path) {
    // However the walk ends: a stop, a close, an allocation that fails.
    struct EndOfWalk {
        FileSearch& files;
        ~EndOfWalk() { files.EndOfWalk(); }
    } end{files_};
    // After the outermost walk, what a deep one took is given back; the walk text only once
    // nothing of a caller's is left in it.
    struct GiveBack {
        SearchCore& core;
        ~GiveBack() {
            if (core.depth_ != 0) return;
            if (core.levels_.size() > kLevelsKept) core.levels_.resize(kLevelsKept);
            if (core.walkText_.empty() && core.walkText_.capacity() > kTextKept) {
                std::string().swap(core.walkText_);
            }
        }
    } giveBack{*this};
    const Truncate restore(walkText_);
    walkText_.append(kSearching).append(path);
    const InFolder in(files_, path);
    WalkFolder(walkText_.size() - path.size(), PathFrom::Caller);
}

void SearchCore::WalkFolder(size_t pathStart, PathFrom from) {
    const size_t pathEnd = walkText_.size();
    // This folder's level, taken before the pump: a walk the pump might run goes below it.
    const size_t depth = depth_;
    const Deeper deeper(depth_);
    if (levels_.size() <= depth) levels_.push_back(std::make_unique<Level>());
    Level& level = *levels_[depth];
    toolkit_.StripClear();
    const size_t lineStart = pathStart - kSearching.size();
    toolkit_.StripPrint(std::string_view(walkText_).substr(lineStart, pathEnd - lineStart));
    toolkit_.DoEvents();
    if (!state_.Running) return;

    // The collected subfolder names, each ended by a NUL (which no name holds), in order.
    std::string& SubFolders = level.subFolders;
    SubFolders.clear();
    walkText_.append(kEverything);
    // A path the walk made of names a search gave holds no NUL, nor does "*.*".
    const size_t checkFrom = from == PathFrom::Walk ? walkText_.size() : pathStart;
    state_.WalkHandle =
        FindFirstAtEnd(files_, walkText_, pathStart, &state_.FindData, checkFrom);
    walkText_.resize(pathEnd);
    if (state_.WalkHandle == INVALID_HANDLE_VALUE) StopWhenOutOfDescriptors();
    if (state_.WalkHandle != INVALID_HANDLE_VALUE) {
        // Closed also when collecting a name fails to allocate and abandons the walk.
        OpenSearch search(files_, state_.WalkHandle);
        // Counted here and added to the totals however the loop ends.
        struct Counts {
            SearchState& state;
            std::int64_t folders = 0, files = 0;
            ~Counts() {
                if (state.FindMode) return;
                state.FolderCount += folders;
                state.FileCount += files;
            }
        } counts{state_};
        const auto collect = [&](std::string_view name, bool isFolder) {
            if (isFolder) {
                // Drops "." and "..", and every folder whose name begins with a full stop
                // together with all below it.
                if (!name.starts_with('.')) {
                    ++counts.folders;
                    SubFolders.append(name).push_back('\0');
                }
            } else {
                ++counts.files;
            }
        };
        const WIN32_FIND_DATA& first = state_.FindData;
        collect(EntryName(first), (first.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        // Only names and the folder bit are read of the rest.
        bool last = false;
        for (std::span<const FoundEntry> part;
             !last && !(part = files_.FindNextEntries(state_.WalkHandle, last)).empty();) {
            for (const FoundEntry& entry : part) collect(entry.name, entry.isFolder);
        }
        search.Close();
    }

    if (state_.FindMode) {
        toolkit_.SendMessageA(state_.ListWindow, WM_SETREDRAW, 0, 0);
        ListMatches(pathStart, from);
        toolkit_.SendMessageA(state_.ListWindow, WM_VSCROLL, SB_BOTTOM, 0);
        toolkit_.SendMessageA(state_.ListWindow, WM_SETREDRAW, 1, 0);
    }

    // No check of Running here: after a stop each collected subfolder still shows its
    // "Searching " line once and returns at the check above.
    for (size_t start = 0; start < SubFolders.size();) {
        const size_t end = SubFolders.find('\0', start);
        walkText_.append(SubFolders, start, end - start).push_back('\\');
        {
            const InFolder in(files_, std::string_view(walkText_).substr(
                                          pathEnd, end - start));
            WalkFolder(pathStart, PathFrom::Walk);
        }
        walkText_.resize(pathEnd);
        start = end + 1;
    }
}

void SearchCore::ListMatches(const std::string& path) {
    const Truncate restore(walkText_);
    walkText_.append(path);
    ListMatches(walkText_.size() - path.size(), PathFrom::Caller);
}

void SearchCore::ListMatches(size_t pathStart, PathFrom from) {
    const size_t pathEnd = walkText_.size();
    // A pattern that begins with a drive named the folder the walk started on; each folder is
    // searched for what follows it.
    const std::string_view searched = SearchedPart(state_.FileSpec);
    walkText_.append(searched);
    state_.MatchHandle = FindFirstAtEnd(files_, walkText_, pathStart, &state_.FindData,
                                        from == PathFrom::Walk ? pathEnd : pathStart);
    walkText_.resize(pathEnd);
    if (state_.MatchHandle == INVALID_HANDLE_VALUE) return;
    OpenSearch search(files_, state_.MatchHandle);

    // Each line is built in the walk text, after the folder's path: the folder that was
    // searched, then the entry's name. Nearly always a bare pattern in a walked folder's path,
    // which ends in a backslash: the line begins with that path. Else a pattern's folder part
    // ("sub\", "..\") is resolved after it, so that every line is the real path of its entry.
    const Truncate restore(walkText_);
    size_t lineStart = pathStart;
    const std::string_view folderPart = FolderPartOf(searched);
    if (!folderPart.empty() || !walkText_.ends_with('\\')) {
        std::string folder(walkText_, pathStart, pathEnd - pathStart);
        AppendFolderPart(folder, folderPart);
        lineStart = pathEnd;
        walkText_.append(folder);
    }
    const size_t folderEnd = walkText_.size();
    do {
        toolkit_.DoEvents();
        if (!state_.Running) break;
        walkText_.resize(folderEnd);
        walkText_.append(EntryName(state_.FindData));
        toolkit_.SendMessageA(state_.ListWindow, LB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(walkText_.c_str() + lineStart));
    } while (files_.FindNextFileA(state_.MatchHandle, &state_.FindData));
    search.Close();
}

}  // namespace halvory
