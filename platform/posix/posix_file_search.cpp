#include "platform/posix/posix_file_search.h"

#include "platform/posix/native_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace halvory::posix {

namespace {

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// A handle carries its slot and the slot's generation, so a closed or stale handle never
// reaches a search that has reused the slot.
SearchHandle MakeHandle(size_t slot, std::uint32_t generation) {
    return static_cast<SearchHandle>((static_cast<std::uint64_t>(generation) << 32) | (slot + 1));
}

}  // namespace

PosixFileSearch::PosixFileSearch(DriveTable drives) : drives_(std::move(drives)) {}

std::string PosixFileSearch::DrivePathOf(std::string_view typed) {
    std::string native;
    if (typed.starts_with('/')) {
        native = typed;
    } else if (typed == "~" || typed.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return std::string(typed);
        native = std::string(home) + std::string(typed.substr(1));
    } else {
        return std::string(typed);
    }
    return ShownPath(drives_, native).value_or(std::string(typed));
}

DWORD PosixFileSearch::GetLogicalDrives() {
    lastError_ = ERROR_SUCCESS;
    return drives_.Mask();
}

inline FolderListing& PosixFileSearch::UnusedListing() {
    // Held by the chain's levels and the open searches only. Looked for from the one given out
    // last: a walk that goes on with the next subfolder of the same folder has let it go.
    const size_t count = listings_.size();
    for (size_t tried = 0, i = nextListing_; tried < count; ++tried) {
        if (!listings_[i]->Held()) {
            nextListing_ = i;
            return *listings_[i];
        }
        if (++i == count) i = 0;
    }
    nextListing_ = count;
    return *listings_.emplace_back(std::make_unique<FolderListing>());
}

ListingRef PosixFileSearch::Read(FolderOpener::Opened& opened, bool atDriveRoot, DWORD& error) {
    if (opened.folder.get() < 0) {
        error = ErrorFromErrno(opened.error);
        return {};
    }
    FolderListing& listing = UnusedListing();
    error = ReadFolder(listing, opened.folder.get(), opened.device, atDriveRoot,
                       opener_.Kinds(), listerPattern_, reader_);
    if (error != ERROR_SUCCESS) return {};
    return ListingRef(&listing);
}

ListingRef PosixFileSearch::ListingAgain(char drive, WalkChain::Level& level, DWORD& error) {
    if (level.reads.back()->Fresh()) return level.reads.back();
    FolderOpener::Opened opened =
        opener_.OpenWalked(drive, *drives_.Root(drive), walk_.PhysicalOf(level));
    ListingRef listing = Read(opened, level.atDriveRoot, error);
    if (listing) walk_.Reread(level, listing);
    return listing;
}

ListingRef PosixFileSearch::ListingOfSubfolder(char drive, std::string_view prefix,
                                               const WalkChain::Place& place, DWORD& error) {
    const WalkChain::Level& parent = *place.level;
    WalkChain::Level& level = walk_.Next(prefix);
    FolderOpener::Opened opened;
    if (parent.folder.get() >= 0) {
        // By its name in its parent, open while the walk is below it: the read's own name, a
        // NUL after it, unless it holds a backslash (shown as "/"). Rare: looked for first.
        const std::string_view name = place.entry->name;
        const char* native = name.data();
        if (std::memchr(name.data(), '/', name.size())) [[unlikely]] {
            nativeName_.assign(name);
            SwapSeparators(nativeName_);
            native = nativeName_.c_str();
        }
        opened = opener_.OpenChild(parent.folder.get(), parent.device, native);
        // Out of descriptors (a low limit, a deep walk): the chain lets its folders go, and
        // this one is opened by its path.
        if (opened.error == EMFILE || opened.error == ENFILE) [[unlikely]] walk_.LetGoOfFolders();
    }
    // Below the levels held open, or once they are let go: by its path from the drive's root.
    if (parent.folder.get() < 0) {
        opened = opener_.OpenWalked(drive, *drives_.Root(drive), walk_.PhysicalOf(level));
    }
    // A folder met again below itself: a loop of mounts, passed over as a link would be.
    if (opened.folder.get() >= 0 && opened.inode != 0 &&
        walk_.Holds(opened.device, opened.inode)) {
        error = ERROR_PATH_NOT_FOUND;
        return {};
    }
    level.device = opened.device;
    level.inode = opened.inode;
    ListingRef listing = Read(opened, false, error);
    if (listing) walk_.Enter(listing, std::move(opened.folder));
    return listing;
}

ListingRef PosixFileSearch::ListingOfTyped(char drive, std::string_view prefix,
                                           const ResolvedSearch& typed, DWORD& error) {
    const std::string& root = *drives_.Root(drive);
    std::string_view logical(typed.folder);
    logical.remove_prefix(std::min(root.size(), logical.size()));
    while (!logical.empty() && logical.front() == '/') logical.remove_prefix(1);
    FolderOpener::Opened opened = opener_.OpenTyped(drive, root, std::string(logical));
    WalkChain::Level& level = walk_.Next(prefix);
    level.physical = std::move(opened.physical);
    level.physicalKnown = true;
    level.atDriveRoot = typed.atDriveRoot;
    level.typed = true;
    level.device = opened.device;
    level.inode = opened.inode;
    ListingRef listing = Read(opened, typed.atDriveRoot, error);
    if (listing) walk_.Enter(listing, std::move(opened.folder));
    return listing;
}

const std::shared_ptr<const NamePattern>& PosixFileSearch::Compiled(std::string_view pattern) {
    // The walk's own search, of every folder.
    if (pattern == "*.*") return everything_;
    for (CompiledPattern& known : compiled_) {
        if (known.pattern && known.text == pattern) return known.pattern;
    }
    // The slot not used last gives way.
    std::swap(compiled_[0], compiled_[1]);
    compiled_[0] = {std::string(pattern), std::make_shared<const NamePattern>(pattern)};
    return compiled_[0].pattern;
}

namespace {

// Only the name and its NUL are written of the record's name field; a short name is copied as
// one fixed block, which may take some bytes after its NUL with it.
inline void Fill(const FolderListing& listing, const FolderListing::Entry& entry,
                 WIN32_FIND_DATA* findData) {
    std::memset(findData, 0, offsetof(WIN32_FIND_DATA, cFileName));
    findData->dwFileAttributes = entry.isFolder          ? FILE_ATTRIBUTE_DIRECTORY
                                 : listing.IsLink(entry) ? FILE_ATTRIBUTE_REPARSE_POINT
                                                         : FILE_ATTRIBUTE_NORMAL;
    // The listing holds no name longer than the record's field, and a NUL follows each.
    const char* const name = entry.name.data();
    constexpr size_t kBlock = FolderListing::kRecordsSlack;
    static_assert(kBlock <= sizeof findData->cFileName);
    if (entry.name.size() < kBlock) [[likely]] {
        std::memcpy(findData->cFileName, name, kBlock);
    } else {
        std::memcpy(findData->cFileName, name, entry.name.size() + 1u);
    }
    findData->cAlternateFileName[0] = '\0';
}

}  // namespace

inline bool PosixFileSearch::DeliverNext(Search& search, WIN32_FIND_DATA* findData) {
    const FolderListing::Entry* entry;
    // The walk's own searches, which match everything, are nearly all of the calls.
    if (search.everything) [[likely]] {
        if (search.next == search.end) return false;
        entry = search.next++;
    } else if (search.byMatches) {
        if (search.nextMatch == search.endMatch) return false;
        entry = search.entries + *search.nextMatch++;
    } else {
        entry = NextMatching(search);
        if (!entry) return false;
    }
    Fill(*search.listing, *entry, findData);
    return true;
}

// Out of line: the walk's own searches, which match everything, need none of its registers.
const FolderListing::Entry* PosixFileSearch::NextMatching(Search& search) {
    while (search.next != search.end) {
        const FolderListing::Entry* entry = search.next++;
        if (search.pattern->Matches(entry->name)) return entry;
    }
    return nullptr;
}

inline PosixFileSearch::Search* PosixFileSearch::Find(SearchHandle handle) {
    if (handle <= 0) return nullptr;
    const auto value = static_cast<std::uint64_t>(handle);
    // Slot number 0 wraps round to a slot past the end.
    const std::size_t slot = static_cast<std::size_t>(value & 0xFFFFFFFF) - 1;
    if (slot >= searchSlots_.size()) return nullptr;
    Search& search = searchSlots_[slot];
    if (search.openGeneration != static_cast<std::uint32_t>(value >> 32)) return nullptr;
    return &search;
}

SearchHandle PosixFileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    if (!fileName || !findData) {
        lastError_ = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view text(fileName);
    // The walk's searches stand in its chain of folders; only a typed path is resolved.
    // memrchr, not a byte loop: the pattern after the last backslash may be long.
    const auto* separator = static_cast<const char*>(memrchr(text.data(), '\\', text.size()));
    const std::string_view prefix =
        separator ? text.substr(0, static_cast<size_t>(separator - text.data()) + 1)
                  : std::string_view{};
    // The lister's search of the folder the walk read last, for the pattern that read was
    // matched with, while the read is fresh: answered from its matches, the search standing
    // where it stands in the chain.
    if (const WalkChain::Level* top = listerPattern_ ? walk_.TopAt(prefix) : nullptr) {
        const ListingRef& latest = top->reads.back();
        if (latest->matchedWith == listerPattern_ &&
            text.substr(prefix.size()) == listerPatternText_ && latest->Fresh()) {
            return Open(ListingRef(latest), listerPattern_, listerPatternText_, findData);
        }
    }
    WalkChain::Place place = walk_.Locate(prefix);
    // A typed folder searched again after a while is typed anew: its links may lead elsewhere
    // now. (The walk's own folders never are: a link is never followed into them.)
    if (place.step == WalkChain::Step::Same && place.level->typed &&
        !place.level->reads.back()->Fresh()) {
        place = walk_.Retype();
    }
    DWORD error = ERROR_SUCCESS;
    std::string_view pattern = text.substr(prefix.size());
    ListingRef listing;
    switch (place.step) {
        case WalkChain::Step::Same:
            listing = ListingAgain(text[0], *place.level, error);
            break;
        case WalkChain::Step::Subfolder:
            listing = ListingOfSubfolder(text[0], prefix, place, error);
            break;
        case WalkChain::Step::Typed: {
            // A new walk, maybe of another pattern.
            listerPattern_.reset();
            // Resolved whole: the walk's own searches never come here, so there is nothing to
            // gain from remembering a resolution for the next.
            ResolveResult resolved = ResolveSearchPath(drives_, text);
            if (!resolved.search) {
                lastError_ = resolved.error;
                return INVALID_HANDLE_VALUE;
            }
            typed_ = std::move(*resolved.search);
            pattern = typed_.pattern;
            listing = ListingOfTyped(text[0], prefix, typed_, error);
            break;
        }
    }
    if (!listing) {
        lastError_ = error;
        return INVALID_HANDLE_VALUE;
    }

    // Copied before the next pattern is compiled: that may replace it.
    const std::shared_ptr<const NamePattern>& compiled = Compiled(pattern);
    if (place.step == WalkChain::Step::Same && !compiled->MatchesEverything() &&
        listerPattern_ != compiled) {
        listerPattern_ = compiled;
        listerPatternText_.assign(pattern);
    }
    return Open(std::move(listing), compiled, pattern, findData);
}

[[gnu::always_inline]] inline SearchHandle PosixFileSearch::Open(ListingRef listing,
                                   const std::shared_ptr<const NamePattern>& compiled,
                                   std::string_view pattern, WIN32_FIND_DATA* findData) {
    const bool everything = compiled->MatchesEverything();
    // The lister's search of a folder just walked in which nothing matched: no search to open.
    if (pattern.empty() || (listing->matchedWith == compiled && listing->matches.empty())) {
        lastError_ = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }

    size_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = searchSlots_.size();
        searchSlots_.emplace_back();
    }
    Search& search = searchSlots_[slot];
    // A search that matches everything tests no name.
    if (!everything) search.pattern = compiled;
    search.everything = everything;
    // The lister's search of the folder just walked: its matches were found in the read.
    search.byMatches = !everything && listing->matchedWith == compiled;
    search.entries = listing->entries.data();
    search.next = search.entries;
    search.end = search.entries + listing->entries.size();
    search.nextMatch = listing->matches.data();
    search.endMatch = search.nextMatch + listing->matches.size();
    search.listing = std::move(listing);
    // 31 bits, so that a handle is never negative.
    search.generation = search.generation == 0x7FFFFFFF ? 1 : search.generation + 1;
    search.openGeneration = search.generation;

    if (!DeliverNext(search, findData)) {
        Release(slot);
        lastError_ = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    lastError_ = ERROR_SUCCESS;
    return MakeHandle(slot, search.generation);
}

BOOL PosixFileSearch::FindNextFileA(SearchHandle handle, WIN32_FIND_DATA* findData) {
    Search* search = Find(handle);
    if (!search || !findData) {
        lastError_ = ERROR_INVALID_HANDLE;
        return 0;
    }
    if (!DeliverNext(*search, findData)) {
        lastError_ = ERROR_NO_MORE_FILES;
        return 0;
    }
    lastError_ = ERROR_SUCCESS;
    return 1;
}

std::span<const FoundEntry> PosixFileSearch::FindNextEntries(SearchHandle handle) {
    Search* search = Find(handle);
    // A search for a pattern tests its entries one by one.
    if (!search || !search->everything) return FileSearch::FindNextEntries(handle);
    const std::span<const FoundEntry> rest(search->next, search->end);
    search->next = search->end;
    lastError_ = rest.empty() ? ERROR_NO_MORE_FILES : ERROR_SUCCESS;
    return rest;
}

BOOL PosixFileSearch::FindClose(SearchHandle handle) {
    if (!Find(handle)) {
        lastError_ = ERROR_INVALID_HANDLE;
        return 0;
    }
    Release(static_cast<size_t>(handle & 0xFFFFFFFF) - 1);
    lastError_ = ERROR_SUCCESS;
    return 1;
}


void PosixFileSearch::Release(size_t slot) {
    Search& search = searchSlots_[slot];
    search.openGeneration = 0;
    search.listing.reset();
    search.pattern.reset();
    freeSlots_.push_back(slot);
}

}  // namespace halvory::posix
