// The recursive folder walk, in its counting form (Folder Info) and its listing form (Find
// Files). These are procedures of the main window: the window derives from this class.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/search_state.h"
#include "platform/file_search.h"
#include "platform/window_toolkit.h"

namespace halvory {

// The entry's name: cFileName up to its first NUL.
std::string_view EntryName(const WIN32_FIND_DATA& entry);

// Opens a search for fileName. A text holding a NUL is refused as an open that fails: the
// kernel would read it only up to the NUL, as another folder or pattern, and a walk of such a
// path would find its own cut folder again in every folder below, without end.
SearchHandle FindFirstWhole(FileSearch& files, const std::string& fileName,
                            WIN32_FIND_DATA* findData);

class SearchCore {
public:
    SearchCore(FileSearch& files, WindowToolkit& toolkit) : files_(files), toolkit_(toolkit) {}

    // Visits the folder (a path ending in a backslash) and every folder below it, pre-order,
    // in the order the platform returns entries. An allocation failure (std::bad_alloc) leaves
    // it with every search closed; the command abandons the walk there.
    void WalkFolder(const std::string& path);
    // Appends to the result list every entry of the folder that matches FileSpec (what follows
    // the folder of a pattern that begins with a drive), each as the folder searched (path and
    // the pattern's folder part) and the entry's name.
    void ListMatches(const std::string& path);

    SearchState& State() { return state_; }

protected:
    // A search that failed for want of a descriptor (or handle) to open its folder stops the
    // run with that reason, as a failed handler does: going on would leave folders out
    // without a word.
    void StopWhenOutOfDescriptors();

    FileSearch& files_;
    WindowToolkit& toolkit_;
    SearchState state_;

private:
    // Storage of one depth of the walk, kept for the next folder at that depth so that a
    // folder costs no allocation once the walk has been that deep: the subfolders collected.
    // Each apart, so that a deeper level never moves a shallower one's.
    struct Level {
        std::string subFolders;
    };
    // What a walk keeps for the next once it is over: the levels of an ordinary depth, and
    // the walk text's room for an ordinary path and line.
    static constexpr size_t kLevelsKept = 64;
    static constexpr size_t kTextKept = 4096;
    // A path the walk made itself, of names searches gave, or one a caller gave.
    enum class PathFrom { Walk, Caller };
    // The folder whose path is walkText_ from pathStart to its end, "Searching " before it.
    void WalkFolder(size_t pathStart, PathFrom from);
    void ListMatches(size_t pathStart, PathFrom from);

    std::vector<std::unique_ptr<Level>> levels_;
    size_t depth_ = 0;
    // "Searching " and the path of the folder being walked: a subfolder's walk adds its name,
    // a search its pattern, the lister each match's line, and each takes them off again. A
    // walk that a pump runs begins after the end and leaves it as it found it. Positions in
    // it, not pointers, are kept across a pump or a deeper walk: it may move as it grows.
    std::string walkText_;
};

}  // namespace halvory
