// The kernel's directory search on a POSIX file system, over a table of drives.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/drive_table.h"
#include "platform/posix/folder_listing.h"
#include "platform/posix/folder_opener.h"
#include "platform/posix/name_pattern.h"
#include "platform/posix/search_path_resolver.h"
#include "platform/posix/walk_chain.h"

namespace halvory::posix {

class PosixFileSearch final : public FileSearch {
public:
    explicit PosixFileSearch(DriveTable drives = DriveTable::Default());

    DWORD GetLogicalDrives() override;
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    DWORD GetLastError() override { return lastError_; }

    size_t OpenSearchCount() const { return searchSlots_.size() - freeSlots_.size(); }

private:
    struct Search {
        std::shared_ptr<const FolderListing> listing;
        std::shared_ptr<const NamePattern> pattern;
        size_t next = 0;
        std::uint32_t generation = 0;
        bool open = false;
    };

    // The folder's entries: those just read for the search before of the same folder, when
    // that read is fresh, so that a folder walked and then searched for a pattern is read once.
    // typed: the resolution of a search that is not the walk's (Typed), else nullptr.
    std::shared_ptr<const FolderListing> Listing(std::string_view fileName,
                                                 std::string_view prefix,
                                                 const WalkChain::Place& place,
                                                 const ResolvedSearch* typed, DWORD& error);
    // The compiled pattern, made again only when the pattern changes: the walk's "*.*" and the
    // lister's pattern take turns.
    std::shared_ptr<const NamePattern> Compiled(std::string_view pattern);
    Search* Find(SearchHandle handle);
    bool DeliverNext(Search& search, WIN32_FIND_DATA* findData);
    void Release(size_t slot);

    DriveTable drives_;
    SearchPathResolver resolver_;
    FolderOpener opener_;
    WalkChain walk_;
    std::vector<Search> searchSlots_;
    std::vector<size_t> freeSlots_;
    struct CompiledPattern {
        std::string text;
        std::shared_ptr<const NamePattern> pattern;
    };
    CompiledPattern compiled_[2];
    DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace halvory::posix
