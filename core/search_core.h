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
    FileSearch& files_;
    WindowToolkit& toolkit_;
    SearchState state_;

private:
    // Storage of one depth of the walk, kept for the next folder at that depth so that a
    // folder costs no allocation once the walk has been that deep: its strip line and search
    // for every entry in one text ("Searching PATH*.*"), the subfolders collected, the match
    // lines and the path of the subfolder entered. Each apart, so that a deeper level never
    // moves the path a shallower one is walking.
    struct Level {
        std::string text;
        std::string subFolders;
        std::string line;
        std::string child;
    };
    // A path the walk made itself, of names searches gave, or one a caller gave.
    enum class PathFrom { Walk, Caller };
    void WalkFolder(const std::string& path, PathFrom from);
    void ListMatches(const std::string& path, std::string& line, PathFrom from);

    std::vector<std::unique_ptr<Level>> levels_;
    size_t depth_ = 0;
    // The lister's search string, used for its FindFirstFileA call only.
    std::string matchText_;
};

}  // namespace halvory
