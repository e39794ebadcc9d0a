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
#include "platform/posix/file_descriptor.h"
#include "platform/walk_stack.h"

namespace halvory::posix {

class PosixFileSearch final : public FileSearch {
public:
    explicit PosixFileSearch(DriveTable drives = DriveTable::Default());

    DWORD GetLogicalDrives() override;
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    std::span<const FoundEntry> FindNextEntries(SearchHandle search, bool& last) override;
    BOOL FindClose(SearchHandle search) override;
    void EnterFolder(std::string_view name) override;
    void LeaveFolder() noexcept override;
    void EndOfWalk() noexcept override {
        LetGoOfFolders();
        ForgetUnusedListings();
    }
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
        // found as it was read, by index; or (inKept) what a folder read in batches kept of
        // itself, each tested unless they are the matches.
        const FolderListing::Entry* entries = nullptr;
        const std::uint32_t* nextMatch = nullptr;
        const std::uint32_t* endMatch = nullptr;
        const FolderListing::Entry* next = nullptr;
        const FolderListing::Entry* end = nullptr;
        KeptEntries::Place keptPlace;
        bool byMatches = false;
        bool everything = false;
        bool inKept = false;
        // Of a folder read in batches: where its next batch is read from, until the last.
        FileDescriptor rest;
        // The generation of the handle last given out for the slot; openGeneration is the
        // same while that search is open and 0 once it is closed (a generation is never 0).
        std::uint32_t generation = 0;
        std::uint32_t openGeneration = 0;
    };

    // What the search keeps of a folder the walk is in (see WalkStack).
    struct WalkedFolder {
        // Held open while the walk is in it or below it, as many as the descriptors allow,
        // so that a subfolder is opened by its name in its parent.
        FileDescriptor folder;
        // Once it is let go: a folder levelsBelow levels below it, held open on the way back.
        FileDescriptor below;
        size_t levelsBelow = 0;
        dev_t device = 0;
        ino_t inode = 0;  // 0 when not asked
        // A bit for each inode known of this level and those above it in its walk (InodeBit),
        // so that a folder is looked for among them only when its bit is set.
        std::uint64_t inodeBits = 0;
        // The walk's read of it, until the walk enters a subfolder; or why it failed.
        ListingRef read;
        DWORD error = ERROR_SUCCESS;
        // Whether it has had its first search.
        bool searched = false;
        bool atDriveRoot = false;
        // Where a walk started: the typed folder's drive and where the links led, below the
        // drive's root ("/" between names).
        bool typed = false;
        char drive = 0;
        std::string physical;
    };
    using Stack = WalkStack<WalkedFolder>;
    // The most levels a folder is opened above another as "../../..": within PATH_MAX.
    static constexpr size_t kMostLevelsUp = 1000;

    // The walk's first search of the folder it entered: a typed folder resolved whole, a
    // subfolder opened by its name in its parent.
    SearchHandle SearchEntered(std::string_view text, std::string_view pattern,
                               WIN32_FIND_DATA* findData);
    // Resolves a typed search whole and reads its folder: the folder (open) and where it is
    // go into folder, the search's pattern into pattern.
    ListingRef ReadTyped(std::string_view text, WalkedFolder& folder, std::string& pattern,
                         DWORD& error, bool keepForLater);
    ListingRef ReadSubfolder(size_t index, DWORD& error);
    // A search the walk did not say is of its folder: the typed path resolved whole.
    SearchHandle SearchTyped(std::string_view text, WIN32_FIND_DATA* findData);
    // The level's folder open again when it was let go: by the names from the nearest level
    // held open, else from the drive's root. False when it cannot be.
    bool Hold(size_t index);
    void Held(WalkedFolder& level, FileDescriptor folder);
    void LetGo(WalkedFolder& level);
    // How many of the walk's held descriptors the level has (its folder, the one below it).
    static size_t HeldBy(const WalkedFolder& level) {
        return static_cast<size_t>(level.folder.get() >= 0) +
               static_cast<size_t>(level.below.get() >= 0);
    }
    // Whether the folder is already one the walk is in, below the level where its walk
    // started (known by its inode), as a bind mount of a folder into itself would make it.
    bool Holds(dev_t device, ino_t inode) const;
    static std::uint64_t InodeBit(ino_t inode) {
        return inode == 0 ? 0 : std::uint64_t{1} << (inode & 63);
    }
    // How many folders the walk may hold open: what the descriptor limit leaves once those
    // open now and those the window still needs are counted.
    static size_t FolderBudget();
    void LetGoOfFolders() noexcept;
    // What the listings nobody holds took beyond a folder of usual size is given back.
    void ForgetUnusedListings() noexcept;
    // Reads the opened folder into a listing of the pool; nullptr with the error if it fails.
    ListingRef Read(FolderOpener::Opened& opened, bool atDriveRoot, DWORD& error,
                    const std::shared_ptr<const NamePattern>& matchWith, bool keepForLater);
    // A listing nobody holds, its storage kept from the folder it held before.
    FolderListing& UnusedListing();
    // The compiled pattern, made again only when the pattern changes; valid until the next
    // call.
    const std::shared_ptr<const NamePattern>& Compiled(std::string_view pattern);
    [[gnu::noinline]] const std::shared_ptr<const NamePattern>& CompiledAnew(
        std::string_view pattern);
    // Opens a search of the listing for the compiled pattern (its text pattern): the first
    // entry in findData, or none. fromKept: of what a folder read in batches kept of itself.
    SearchHandle Open(ListingRef listing, const std::shared_ptr<const NamePattern>& compiled,
                      std::string_view pattern, WIN32_FIND_DATA* findData,
                      bool fromKept = false);
    Search* Find(SearchHandle handle);
    bool DeliverNext(Search& search, WIN32_FIND_DATA* findData);
    // The next entry the search's pattern matches, tested one by one; nullptr at the end.
    [[gnu::noinline]] static const FolderListing::Entry* NextMatching(Search& search);
    // The search's entries are its folder's next batch; false once none is left.
    [[gnu::noinline]] static bool NextBatch(Search& search);
    static bool NextKept(Search& search, WIN32_FIND_DATA* findData);
    void Release(size_t slot);

    DriveTable drives_;
    FolderOpener opener_;
    // The pool of listings, before the chain and the searches that hold them, so that it
    // outlives them.
    std::vector<std::unique_ptr<FolderListing>> listings_;
    size_t nextListing_ = 0;
    Stack walk_;
    // Levels holding their folder open, and how many may.
    size_t held_ = 0;
    size_t budget_ = 0;
    std::vector<Search> searchSlots_;
    // Their number, which a handle's slot is checked against without dividing by a slot's size.
    size_t slotCount_ = 0;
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
    // Whether the lister has searched a folder of the walk: only then may a folder read in
    // batches be searched again, and keep apart what that search needs.
    bool listerAsked_ = false;
    EntryReader reader_ = ReadEntries;
    std::string nativePath_;  // names in the POSIX spelling, for an open below a level
    DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace halvory::posix
