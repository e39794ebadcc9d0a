// The one record every search runs against, owned by the main window for its whole life.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_search.h"
#include "platform/window_toolkit.h"

namespace halvory {

struct SearchState {
    // A run is in progress and nobody has asked it to stop.
    bool Running = false;
    // The run in progress is a Find Files run.
    bool FindMode = false;
    // The pattern typed at the last Find Files prompt.
    std::string FileSpec;
    // Counts of the current or last Folder Info run; 64-bit so that no tree is too large.
    std::int64_t FolderCount = 0;
    std::int64_t FileCount = 0;
    // Receives the first entry of every search and each further entry of the lister's; only one
    // search is open at a time.
    WIN32_FIND_DATA FindData{};
    SearchHandle WalkHandle = 0;
    SearchHandle MatchHandle = 0;
    WindowHandle ListWindow = 0;
    int StripHeight = 0;
};

}  // namespace halvory
