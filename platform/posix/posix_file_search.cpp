#include "platform/posix/posix_file_search.h"

#include "platform/posix/native_path.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

[[gnu::always_inline]] inline FolderListing& PosixFileSearch::UnusedListing() {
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

[[gnu::always_inline]] inline ListingRef PosixFileSearch::Read(
    FolderOpener::Opened& opened, bool atDriveRoot, DWORD& error,
    const std::shared_ptr<const NamePattern>& matchWith, bool keepForLater) {
    if (opened.folder.get() < 0) {
        error = ErrorFromErrno(opened.error);
        return {};
    }
    FolderListing& listing = UnusedListing();
    error = ReadFolder(listing, opened.folder.get(), opened.device, atDriveRoot,
                       opener_.Kinds(), matchWith, keepForLater, reader_);
    if (error != ERROR_SUCCESS) return {};
    return ListingRef(&listing);
}

size_t PosixFileSearch::FolderBudget() {
    // Descriptors the window may still open after the walk has begun: the toolkit's own
    // (a wake-up pipe of a thread it starts, a bus connection), a command run on a result,
    // and the search's own transient ones (a drive's root, a typed path's check).
    constexpr size_t kLeftForOthers = 6;
    // However high the limit, a walk keeps its descriptors to a few: beyond them a folder
    // costs an fstat more, and its parent an open when the walk enters another subfolder of it.
    constexpr size_t kMostHeld = 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
    const rlim_t most = std::min<rlim_t>(limit.rlim_cur, 1 << 20);
    // The descriptors open now, counted where the kernel lists them; without /proc, half.
    size_t open = static_cast<size_t>(most / 2);
    if (DIR* listing = opendir("/proc/self/fd")) {
        open = 0;
        while (readdir(listing)) ++open;
        open -= 3;  // ".", ".." and the listing's own
        closedir(listing);
    }
    const size_t free = most > open ? static_cast<size_t>(most) - open : 0;
    return std::min(kMostHeld, free > kLeftForOthers ? free - kLeftForOthers : 0);
}

void PosixFileSearch::EnterFolder(std::string_view name) {
    // Where a walk starts, outside any other: how many folders it may hold open.
    if (walk_.Empty()) budget_ = FolderBudget();
    Stack::Level& level = walk_.Push(name);
    level.kept.typed = level.startsWalk;
    // A new walk, maybe of another pattern.
    if (level.startsWalk) {
        listerPattern_.reset();
        listerAsked_ = false;
    }
}

void PosixFileSearch::LeaveFolder() noexcept {
    if (walk_.Empty()) return;
    const size_t depth = walk_.Depth();
    WalkedFolder& top = walk_.Top().kept;
    if (!top.typed && depth >= 2 && walk_[depth - 2].kept.folder.get() < 0) [[unlikely]] {
        // A parent let go to stay within the budget keeps the way back up to it: a folder
        // below it held open, from which it is opened again as its ".." once the walk enters
        // another of its subfolders, if it is still the same folder. So the walk goes on in
        // the folder it was in, wherever that has moved to, as where it held the parent open.
        WalkedFolder& parent = walk_[depth - 2].kept;
        const bool fromTop = top.folder.get() >= 0;
        FileDescriptor& below = fromTop ? top.folder : top.below;
        const size_t levels = fromTop ? 1 : top.levelsBelow + 1;
        if (parent.inode != 0 && below.get() >= 0 && levels <= kMostLevelsUp) {
            if (parent.below.get() >= 0) --held_;
            parent.below = std::move(below);
            parent.levelsBelow = levels;
        }
    }
    // Its descriptors are closed as its level goes.
    held_ -= HeldBy(top);
    walk_.Pop();
}

void PosixFileSearch::Held(WalkedFolder& level, FileDescriptor folder) {
    if (level.folder.get() < 0 && folder.get() >= 0) ++held_;
    else if (level.folder.get() >= 0 && folder.get() < 0) --held_;
    level.folder = std::move(folder);
}

void PosixFileSearch::LetGo(WalkedFolder& level) {
    held_ -= HeldBy(level);
    level.folder = FileDescriptor();
    level.below = FileDescriptor();
}

void PosixFileSearch::LetGoOfFolders() noexcept {
    for (size_t i = 0; i < walk_.Depth(); ++i) LetGo(walk_[i].kept);
}

void PosixFileSearch::ForgetUnusedListings() noexcept {
    for (const std::unique_ptr<FolderListing>& listing : listings_) {
        if (!listing->Held()) listing->Forget();
    }
}

[[gnu::always_inline]] inline bool PosixFileSearch::Holds(dev_t device, ino_t inode) const {
    // An inode whose bit none of the walk's levels has set is none of theirs.
    if (walk_.Depth() >= 2 && (walk_[walk_.Depth() - 2].kept.inodeBits & InodeBit(inode)) == 0) {
        return false;
    }
    for (size_t i = walk_.Depth(); i-- > 0;) {
        const WalkedFolder& level = walk_[i].kept;
        if (level.inode == inode && level.device == device) return true;
        if (level.typed) break;
    }
    return false;
}

bool PosixFileSearch::Hold(size_t index) {
    WalkedFolder& level = walk_[index].kept;
    if (level.folder.get() >= 0) return true;
    if (level.below.get() >= 0) {
        FolderOpener::Opened above = opener_.OpenAbove(level.below.get(), level.levelsBelow);
        LetGo(level);
        if (above.folder.get() >= 0 && above.device == level.device &&
            above.inode == level.inode) {
            Held(level, std::move(above.folder));
            return true;
        }
    }
    // Where this walk started (the outermost level always did), and the nearest level below
    // it that is held open: the folder is opened by the names from there, or else from the
    // drive's root by where the typed folder is.
    size_t start = index;
    while (!walk_[start].kept.typed) --start;
    size_t held = index;
    bool fromHeld = false;
    while (held > start && !fromHeld) fromHeld = walk_[--held].kept.folder.get() >= 0;
    const WalkedFolder& typed = walk_[start].kept;
    nativePath_.clear();
    const size_t firstName = fromHeld ? held + 1 : start + 1;
    if (!fromHeld) nativePath_ = typed.physical;
    for (size_t i = firstName; i <= index; ++i) {
        if (!nativePath_.empty()) nativePath_ += '/';
        const size_t from = nativePath_.size();
        nativePath_.append(walk_.Name(i));
        SwapSeparators(std::span(nativePath_).subspan(from));
    }
    FolderOpener::Opened opened =
        fromHeld ? opener_.OpenBelow(walk_[held].kept.folder.get(), nativePath_)
                 : opener_.OpenWalked(typed.drive, *drives_.Root(typed.drive), nativePath_);
    if (opened.folder.get() < 0) return false;
    Held(level, std::move(opened.folder));
    return true;
}

ListingRef PosixFileSearch::ReadTyped(std::string_view text, WalkedFolder& folder,
                                      std::string& pattern, DWORD& error, bool keepForLater) {
    ResolveResult resolved = ResolveSearchPath(drives_, text);
    if (!resolved.search) {
        error = resolved.error;
        return {};
    }
    ResolvedSearch& typed = *resolved.search;
    const std::string& root = *drives_.Root(text[0]);
    std::string_view logical(typed.folder);
    logical.remove_prefix(std::min(root.size(), logical.size()));
    while (!logical.empty() && logical.front() == '/') logical.remove_prefix(1);
    FolderOpener::Opened opened = opener_.OpenTyped(text[0], root, std::string(logical));
    ListingRef listing = Read(opened, typed.atDriveRoot, error, {}, keepForLater);
    if (!listing) return listing;
    folder.drive = text[0];
    folder.physical = std::move(opened.physical);
    folder.atDriveRoot = typed.atDriveRoot;
    folder.device = opened.device;
    folder.inode = opened.inode;
    folder.inodeBits = InodeBit(opened.inode);
    folder.folder = std::move(opened.folder);
    pattern = std::move(typed.pattern);
    return listing;
}

[[gnu::always_inline]] inline ListingRef PosixFileSearch::ReadSubfolder(size_t index,
                                                                       DWORD& error) {
    error = ERROR_PATH_NOT_FOUND;
    // Its parent's read is done with: the walk lists a folder before it enters its subfolders.
    walk_[index - 1].kept.read.reset();
    if (walk_[index - 1].kept.folder.get() < 0 && !Hold(index - 1)) return {};
    // By its name in its parent, where the walk stack keeps it: in the native spelling while
    // it is opened (rare: a backslash of the name is shown as "/"), a NUL after it.
    const size_t size = walk_.Name(index).size();
    char* const name = walk_.TopNameInPlace();
    const bool swapped = std::memchr(name, '/', size) != nullptr;
    if (swapped) [[unlikely]] SwapSeparators(std::span(name, size));
    name[size] = '\0';
    const WalkedFolder& parent = walk_[index - 1].kept;
    FolderOpener::Opened opened = opener_.OpenChild(parent.folder.get(), parent.device, name);
    if (opened.error == EMFILE || opened.error == ENFILE) [[unlikely]] {
        // Out of descriptors all the same (something else took them): the walk lets its
        // folders go but the parent, and tries once more.
        for (size_t i = 0; i + 1 < index; ++i) LetGo(walk_[i].kept);
        opened = opener_.OpenChild(parent.folder.get(), parent.device, name);
    }
    name[size] = '\\';
    if (swapped) [[unlikely]] SwapSeparators(std::span(name, size));
    // A folder met again below itself: a loop of mounts, passed over as a link would be.
    if (opened.folder.get() >= 0 && opened.inode != 0 && Holds(opened.device, opened.inode)) {
        return {};
    }
    WalkedFolder& level = walk_[index].kept;
    level.device = opened.device;
    level.inode = opened.inode;
    level.inodeBits = walk_[index - 1].kept.inodeBits | InodeBit(opened.inode);
    // Kept for a later search only where the lister has searched the walk's folders.
    ListingRef listing = Read(opened, false, error, listerPattern_, listerAsked_);
    if (!listing) return listing;
    // A level new to the stack holds nothing yet.
    level.folder = std::move(opened.folder);
    ++held_;
    // Beyond the folders it may hold open, the walk holds the one it is in, and its parent is
    // let go, known by its inode to be taken up again from here (LeaveFolder).
    if (held_ > budget_) {
        WalkedFolder& parent = walk_[index - 1].kept;
        if (parent.inode == 0 && level.device == parent.device) {
            parent.inode = listing->InodeOf("..");
        }
        struct stat info;  // filled by an fstat that succeeds, read only then
        if (parent.inode == 0 && fstat(parent.folder.get(), &info) == 0) {
            parent.inode = info.st_ino;
        }
        parent.inodeBits |= InodeBit(parent.inode);
        level.inodeBits |= InodeBit(parent.inode);
        LetGo(parent);
    }
    return listing;
}

[[gnu::always_inline]] inline SearchHandle PosixFileSearch::SearchEntered(
    std::string_view text, std::string_view pattern, WIN32_FIND_DATA* findData) {
    const size_t index = walk_.Depth() - 1;
    WalkedFolder& level = walk_.Top().kept;
    level.searched = true;
    DWORD error = ERROR_SUCCESS;
    ListingRef listing;
    if (level.typed) {
        std::string typedPattern;
        listing = ReadTyped(text, level, typedPattern, error, true);
        if (level.folder.get() >= 0) ++held_;
    } else {
        listing = ReadSubfolder(index, error);
    }
    WalkedFolder& entered = walk_[index].kept;
    if (!listing) {
        entered.error = error;
        lastError_ = error;
        return INVALID_HANDLE_VALUE;
    }
    entered.read = listing;
    return Open(std::move(listing), Compiled(pattern), pattern, findData);
}

SearchHandle PosixFileSearch::SearchTyped(std::string_view text, WIN32_FIND_DATA* findData) {
    WalkedFolder folder;
    std::string pattern;
    DWORD error = ERROR_SUCCESS;
    ListingRef listing = ReadTyped(text, folder, pattern, error, false);
    if (!listing) {
        lastError_ = error;
        return INVALID_HANDLE_VALUE;
    }
    return Open(std::move(listing), Compiled(pattern), pattern, findData);
}

inline const std::shared_ptr<const NamePattern>& PosixFileSearch::Compiled(
    std::string_view pattern) {
    // The walk's own search, of every folder, and the lister's, nearly all the others.
    if (pattern == "*.*") return everything_;
    if (compiled_[0].pattern && compiled_[0].text == pattern) return compiled_[0].pattern;
    return CompiledAnew(pattern);
}

const std::shared_ptr<const NamePattern>& PosixFileSearch::CompiledAnew(std::string_view pattern) {
    if (compiled_[1].pattern && compiled_[1].text == pattern) {
        std::swap(compiled_[0], compiled_[1]);
        return compiled_[0].pattern;
    }
    // The slot not used last gives way.
    std::swap(compiled_[0], compiled_[1]);
    compiled_[0] = {std::string(pattern), std::make_shared<const NamePattern>(pattern)};
    return compiled_[0].pattern;
}

namespace {

// Only the name and its NUL are written of the record's name field; a short name is copied as
// one fixed block, which may take some bytes after its NUL with it.
inline void Fill(std::string_view name, DWORD attributes, WIN32_FIND_DATA* findData) {
    std::memset(findData, 0, offsetof(WIN32_FIND_DATA, cFileName));
    findData->dwFileAttributes = attributes;
    // No name is longer than the record's field, and kRecordsSlack bytes may be read from its
    // start.
    constexpr size_t kBlock = FolderListing::kRecordsSlack;
    static_assert(kBlock <= sizeof findData->cFileName);
    if (name.size() < kBlock) [[likely]] {
        std::memcpy(findData->cFileName, name.data(), kBlock);
    } else {
        std::memcpy(findData->cFileName, name.data(), name.size());
    }
    findData->cFileName[name.size()] = '\0';
    findData->cAlternateFileName[0] = '\0';
}

inline DWORD Attributes(bool isFolder, bool isLink) {
    return isFolder ? FILE_ATTRIBUTE_DIRECTORY
           : isLink ? FILE_ATTRIBUTE_REPARSE_POINT
                    : FILE_ATTRIBUTE_NORMAL;
}

inline void Fill(const FolderListing& listing, const FolderListing::Entry& entry,
                 WIN32_FIND_DATA* findData) {
    Fill(entry.name, Attributes(entry.isFolder, !entry.isFolder && listing.IsLink(entry)),
         findData);
}

}  // namespace

inline bool PosixFileSearch::DeliverNext(Search& search, WIN32_FIND_DATA* findData) {
    const FolderListing::Entry* entry;
    // The walk's own searches, which match everything, are nearly all of the calls.
    if (search.everything) [[likely]] {
        if (search.next == search.end && (search.rest.get() < 0 || !NextBatch(search))) {
            return false;
        }
        entry = search.next++;
    } else if (search.byMatches) {
        if (search.nextMatch == search.endMatch) return false;
        entry = search.entries + *search.nextMatch++;
    } else if (search.inKept) {
        return NextKept(search, findData);
    } else {
        entry = NextMatching(search);
        if (!entry) return false;
    }
    Fill(*search.listing, *entry, findData);
    return true;
}

// Out of line: the walk's own searches, which match everything, need none of its registers.
const FolderListing::Entry* PosixFileSearch::NextMatching(Search& search) {
    do {
        while (search.next != search.end) {
            const FolderListing::Entry* entry = search.next++;
            if (search.pattern->Matches(entry->name)) return entry;
        }
    } while (search.rest.get() >= 0 && NextBatch(search));
    return nullptr;
}

bool PosixFileSearch::NextBatch(Search& search) {
    FolderListing& listing = search.listing.Reading();
    const bool read = ReadNextBatch(listing, search.rest.get());
    // The last batch read: its descriptor is let go at once.
    if (listing.complete) search.rest = FileDescriptor();
    if (!read) return false;
    search.entries = listing.entries.data();
    search.next = search.entries;
    search.end = search.entries + listing.entries.size();
    return true;
}

bool PosixFileSearch::NextKept(Search& search, WIN32_FIND_DATA* findData) {
    KeptEntries::Entry kept;
    do {
        if (!search.listing->kept.Next(search.keptPlace, kept)) return false;
    } while (!search.pattern->Matches(kept.name));
    Fill(kept.name, Attributes(kept.isFolder, kept.isLink), findData);
    return true;
}

inline PosixFileSearch::Search* PosixFileSearch::Find(SearchHandle handle) {
    if (handle <= 0) return nullptr;
    const auto value = static_cast<std::uint64_t>(handle);
    // Slot number 0 wraps round to a slot past the end.
    const std::size_t slot = static_cast<std::size_t>(value & 0xFFFFFFFF) - 1;
    if (slot >= slotCount_) return nullptr;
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
    if (const std::optional<std::string_view> inTop = walk_.PatternInTop(text)) {
        const std::string_view pattern = *inTop;
        WalkedFolder& top = walk_.Top().kept;
        // The walk's search of the folder it entered, for every entry.
        if (!top.searched) return SearchEntered(text, pattern, findData);
        // The folder searched again (the lister's search after the walker's): answered from
        // the walker's read.
        if (!top.read) {
            lastError_ = top.error;
            return INVALID_HANDLE_VALUE;
        }
        // Copied before the next pattern is compiled: that may replace it.
        const std::shared_ptr<const NamePattern>& compiled = Compiled(pattern);
        // The reads of the folders the walk enters next are matched with it as they are made.
        if (listerPattern_ != compiled && !compiled->MatchesEverything()) {
            listerPattern_ = compiled;
        }
        listerAsked_ = true;
        // A folder read in batches answers from what they kept when that is what is asked:
        // the matches of this pattern, or every entry; else (a search of it during the walk's
        // own, another pattern) it is read again.
        const FolderListing& read = *top.read;
        if (read.inBatches) [[unlikely]] {
            if (!read.complete || !read.keepsForLater ||
                (read.matchedWith && read.matchedWith != compiled)) {
                return SearchTyped(text, findData);
            }
            return Open(ListingRef(top.read), compiled, pattern, findData, true);
        }
        return Open(ListingRef(top.read), compiled, pattern, findData);
    }
    // Outside a walk, or another folder (a pattern's folder part): a typed path.
    return SearchTyped(text, findData);
}

[[gnu::always_inline]] inline SearchHandle PosixFileSearch::Open(ListingRef listing,
                                   const std::shared_ptr<const NamePattern>& compiled,
                                   std::string_view pattern, WIN32_FIND_DATA* findData,
                                   bool fromKept) {
    const bool everything = compiled->MatchesEverything() && !fromKept;
    const bool ofMatches = listing->matchedWith == compiled;
    // The lister's search of a folder just walked in which nothing matched: no search to open.
    if (pattern.empty() ||
        (ofMatches && (fromKept ? listing->kept.empty() : listing->matches.empty()))) {
        // The rest of a folder read in batches is let go with the search that would have read it.
        if (listing->rest.get() >= 0) listing.Reading().rest = FileDescriptor();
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
        slotCount_ = searchSlots_.size();
    }
    Search& search = searchSlots_[slot];
    // A search that matches everything tests no name.
    if (!everything) search.pattern = compiled;
    search.everything = everything;
    // The lister's search of the folder just walked: its matches were found in the read.
    search.byMatches = !everything && ofMatches && !fromKept;
    // What was kept (the matches, or every entry) is tested against the pattern as it is
    // handed out.
    search.inKept = fromKept;
    if (fromKept) search.keptPlace = {};
    search.entries = listing->entries.data();
    search.next = search.entries;
    search.end = search.entries + listing->entries.size();
    search.nextMatch = listing->matches.data();
    search.endMatch = search.nextMatch + listing->matches.size();
    // The rest of a folder read in batches goes with the search.
    if (listing->rest.get() >= 0) [[unlikely]] search.rest = std::move(listing.Reading().rest);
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

std::span<const FoundEntry> PosixFileSearch::FindNextEntries(SearchHandle handle, bool& last) {
    Search* search = Find(handle);
    // A search for a pattern tests its entries one by one.
    if (!search || !search->everything) return FileSearch::FindNextEntries(handle, last);
    if (search->next == search->end && search->rest.get() >= 0) NextBatch(*search);
    const std::span<const FoundEntry> rest(search->next, search->end);
    search->next = search->end;
    // A folder read in batches has more while its rest is still to read.
    last = search->rest.get() < 0;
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


[[gnu::always_inline]] inline void PosixFileSearch::Release(size_t slot) {
    Search& search = searchSlots_[slot];
    search.openGeneration = 0;
    search.listing.reset();
    search.pattern.reset();
    if (search.rest.get() >= 0) search.rest = FileDescriptor();
    freeSlots_.push_back(slot);
}

}  // namespace halvory::posix
