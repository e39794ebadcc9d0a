// Turns search strings into the folder and pattern they name, remembering the folders of
// recent ones so that the walk's searches, one folder below another, cost no full resolution.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/drive_table.h"

namespace halvory::posix {

class SearchPathResolver {
public:
    // nullptr, with the kernel's error value, when the string names no folder. The result
    // lasts until the next call. Every call of one resolver takes the same drive table.
    const ResolvedSearch* Resolve(const DriveTable& drives, std::string_view fileName,
                                  DWORD& error);

private:
    // The folder parts of recent search strings with their resolutions, as a chain in which each
    // one's text begins with the one's before it (the walk's current folder and those above it).
    // The search of a folder just resolved (the pattern search after the walk's "*.*") is answered
    // from its entry; that of a subfolder, its text the parent's and one plain name, by adding the
    // name to the parent's folder, as resolving it from the start would. With one drive table,
    // a resolution depends only on the text.
    struct ResolvedFolder {
        std::string prefix;  // the search string up to and including its last backslash
        ResolvedSearch search;
    };
    std::vector<ResolvedFolder> chain_;
    ResolvedSearch uncached_;
};

}  // namespace halvory::posix
