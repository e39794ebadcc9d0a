// The kernel's directory search on a POSIX file system, over a table of drives.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/drive_table.h"
#include "platform/posix/folder_listing.h"
#include "platform/posix/folder_opener.h"
#include "platform/posix/name_pattern.h"
#include "platform/posix/walk_chain.h"

namespace halvory::posix {

class PosixFileSearch final : public FileSearch {
public:
    explicit PosixFileSearch(DriveTable drives = DriveTable::Default());

    DWORD GetLogicalDrives() override;
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    std::span<const FoundEntry> FindNextEntries(SearchHandle search) override;
    BOOL FindClose(SearchHandle search) override;
    void EndOfWalk() noexcept override { walk_.LetGoOfFolders(); }
    DWORD GetLastError() override { return lastError_; }
    // "/…" is a path from "/", "~" and "~/…" from the home folder ($HOME), each under the
    // drive that holds it; a backslash in such a path is a backslash of a name.
    std::string DrivePathOf(std::string_view typed) override;

    size_t OpenSearchCount() const { return searchSlots_.size() - freeSlots_.size(); }
    // Folders are read with reader instead of getdents64 (a test's failing read).
    void ReadEntriesWith(EntryReader reader) { reader_ = reader; }

private:
    struct Search {
        ListingRef listing;
        std::shared_ptr<const NamePattern> pattern;
        // What is still to hand out, in the listing held above: its entries from next, each
        // tested against the pattern unless it matches everything, or (byMatches) the matches
        // found as it was read, by index.
        const FolderListing::Entry* entries = nullptr;
        const std::uint32_t* nextMatch = nullptr;
        const std::uint32_t* endMatch = nullptr;
        const FolderListing::Entry* next = nullptr;
        const FolderListing::Entry* end = nullptr;
        bool byMatches = false;
        bool everything = false;
        // The generation of the handle last given out for the slot; openGeneration is the
        // same while that search is open and 0 once it is closed (a generation is never 0).
        std::uint32_t generation = 0;
        std::uint32_t openGeneration = 0;
    };

    // The folder's entries, for each of the three places a search can stand.
    // The folder read last, searched again: its read when that is fresh, so that a folder
    // walked and then searched for a pattern is read once.
    ListingRef ListingAgain(char drive, WalkChain::Level& level, DWORD& error);
    // A subfolder the walk enters, named in its parent's read.
    ListingRef ListingOfSubfolder(char drive, std::string_view prefix,
                                  const WalkChain::Place& place, DWORD& error);
    // A typed folder, as the resolver made it out.
    ListingRef ListingOfTyped(char drive, std::string_view prefix, const ResolvedSearch& typed,
                              DWORD& error);
    // Reads the opened folder into a listing of the pool; nullptr with the error if it fails.
    ListingRef Read(FolderOpener::Opened& opened, bool atDriveRoot, DWORD& error);
    // A listing nobody holds, its storage kept from the folder it held before.
    FolderListing& UnusedListing();
    // The compiled pattern, made again only when the pattern changes; valid until the next
    // call.
    const std::shared_ptr<const NamePattern>& Compiled(std::string_view pattern);
    // Opens a search of the listing for the compiled pattern (its text pattern): the first
    // entry in findData, or none.
    SearchHandle Open(ListingRef listing, const std::shared_ptr<const NamePattern>& compiled,
                      std::string_view pattern, WIN32_FIND_DATA* findData);
    Search* Find(SearchHandle handle);
    bool DeliverNext(Search& search, WIN32_FIND_DATA* findData);
    // The next entry the search's pattern matches, tested one by one; nullptr at the end.
    [[gnu::noinline]] static const FolderListing::Entry* NextMatching(Search& search);
    void Release(size_t slot);

    DriveTable drives_;
    // The resolution of the typed search opened last.
    ResolvedSearch typed_;
    FolderOpener opener_;
    // The pool of listings, before the chain and the searches that hold them, so that it
    // outlives them.
    std::vector<std::unique_ptr<FolderListing>> listings_;
    size_t nextListing_ = 0;
    WalkChain walk_;
    std::vector<Search> searchSlots_;
    std::vector<size_t> freeSlots_;
    struct CompiledPattern {
        std::string text;
        std::shared_ptr<const NamePattern> pattern;
    };
    CompiledPattern compiled_[2];
    // "*.*", which the walk searches every folder for.
    const std::shared_ptr<const NamePattern> everything_ =
        std::make_shared<const NamePattern>("*.*");
    // The pattern the lister searched the walk's last folder for: applied to each folder's
    // entries as the walk reads it. Forgotten when a walk begins.
    std::shared_ptr<const NamePattern> listerPattern_;
    std::string listerPatternText_;
    EntryReader reader_ = ReadEntries;
    std::string nativeName_;  // a subfolder's name in the POSIX spelling, where it differs
    DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace halvory::posix
