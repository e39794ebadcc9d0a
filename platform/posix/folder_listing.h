// One folder's entries, read with getdents64 in the order the file system returns them (a
// large folder batch by batch), names already in the system's spelling.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_search.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/file_system_kinds.h"
#include "platform/posix/name_pattern.h"

namespace halvory::posix {

// Entries made in place as a read is parsed: room for a whole read is taken at once, and no
// slot is filled before its entry is known.
class EntryArray {
public:
    EntryArray() = default;
    EntryArray(const EntryArray&) = delete;
    EntryArray& operator=(const EntryArray&) = delete;
    ~EntryArray() { Free(); }

    const FoundEntry* data() const { return entries_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    const FoundEntry& operator[](size_t i) const { return entries_[i]; }
    const FoundEntry* begin() const { return entries_; }
    const FoundEntry* end() const { return entries_ + size_; }

    void clear() { size_ = 0; }
    // Room for `more` entries after those there: where the next is made.
    FoundEntry* Reserve(size_t more);
    // The next `count` entries were made in the room reserved.
    void Added(size_t count) { size_ += count; }
    void Release() {
        Free();
        entries_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    FoundEntry* Grow(size_t more);
    void Free() { std::allocator<FoundEntry>().deallocate(entries_, capacity_); }
    FoundEntry* entries_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// What a folder read in batches keeps for a later search of it once each batch has gone: the
// names, each with its kind, one after another in blocks that never move, a byte more than the
// name each (no NUL follows a name; kSlack bytes may be read after any).
class KeptEntries {
public:
    struct Entry {
        std::string_view name;
        bool isFolder;
        bool isLink;
    };
    // Where a reader of the entries is: a block and an offset in it.
    struct Place {
        size_t block = 0;
        size_t offset = 0;
    };

    bool empty() const { return blocks_.empty() || used_[0] == 0; }
    void Add(std::string_view name, bool isFolder, bool isLink);
    // The entry at place, place moved past it; false at the end.
    bool Next(Place& place, Entry& entry) const;
    // Forgets the entries, giving back all but one block.
    void Clear();

private:
    // A block holds many names; after the last, kSlack bytes that a name's reader may take.
    static constexpr size_t kBlockSize = 1 << 18;
    static constexpr size_t kSlack = 32;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<size_t> used_;
};

class FolderListing {
public:
    // An entry as the walk reads it: its name points into the records, a NUL after it.
    using Entry = FoundEntry;

    // The entries read, in order: all of a folder read at once, or the last batch's of one read
    // in batches.
    EntryArray entries;
    // The entries (their indexes) that are links, which are never folders, in order.
    std::vector<std::uint32_t> links;
    // The entries (their indexes) that matchedWith matches, found as the folder was read, so
    // that the lister's search after the walker's hands out only those.
    std::shared_ptr<const NamePattern> matchedWith;
    std::vector<std::uint32_t> matches;

    // A folder too large to keep whole is read in batches of about kBatchBytes of records, each
    // read over the last, by the search that hands its entries out (given the rest to read
    // from, below). Those a later search of it may ask for are kept apart as each batch is
    // read: the matches of matchedWith, or, without one, every entry.
    static constexpr size_t kBatchBytes = 1 << 18;
    bool inBatches = false;
    // Read to its end (always so for a folder read at once).
    bool complete = true;
    // Where the rest is read from (the folder's descriptor duplicated, which goes on where its
    // read stopped), until a search takes it.
    FileDescriptor rest;
    KeptEntries kept;
    // Whether its batches keep anything apart: only a read a later search may be answered from.
    bool keepsForLater = false;

    // Nearly every folder has none.
    bool IsLink(const Entry& entry) const { return !links.empty() && IsLinkAmongLinks(entry); }
    // The inode the read gives for the entry named name (0 when there is none): ".." is
    // nearly always among the first, and is the folder's parent on its file system.
    ino_t InodeOf(std::string_view name) const;
    // kRecordsSlack bytes from a name's start may be read even where less follows it.
    static constexpr size_t kRecordsSlack = 32;

    // Forgets the entries, keeping the storage of a folder of usual size.
    void Clear();
    // The same, from outside a read: once a walk is over.
    void Forget();
    // The storage of the records for the next batch, the entries of the last forgotten.
    void ClearBatch();
    // Whether anything holds the listing (see ListingRef).
    bool Held() const { return holders_ != 0; }
    // Room for a read of `bytes` (at most kReadRoom) after the records kept, and the read's
    // bytes kept. Records once kept never move, so that the entries can point into them.
    static constexpr size_t kReadRoom = 32768;
    char* Room(size_t bytes);
    void Keep(size_t bytes) {
        used_ += bytes;
        batchBytes_ += bytes;
    }
    size_t BatchBytes() const { return batchBytes_; }

    // How the folder is read, for its next batch.
    struct Reading {
        bool atDriveRoot = false;
        bool ext4 = false;
        ssize_t (*reader)(int folder, void* buffer, size_t size) = nullptr;
    } reading;

private:
    bool IsLinkAmongLinks(const Entry& entry) const;
    friend class ListingRef;
    // ListingRefs to the listing: counted by hand, the search being single-threaded.
    mutable std::uint32_t holders_ = 0;
    // The records as getdents64 gave them, in blocks: the names are used where they lie.
    static constexpr size_t kBlockSize = 2 * kReadRoom;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t block_ = 0;  // the block being filled
    size_t used_ = 0;   // of it
    size_t batchBytes_ = 0;
};

// A hold on a listing of a pool, which gives a listing nobody holds to the next read.
class ListingRef {
public:
    ListingRef() = default;
    explicit ListingRef(FolderListing* listing) : listing_(listing) { Hold(); }
    ListingRef(const ListingRef& other) : listing_(other.listing_) { Hold(); }
    ListingRef(ListingRef&& other) noexcept : listing_(std::exchange(other.listing_, nullptr)) {}
    ListingRef& operator=(const ListingRef& other) {
        ListingRef(other).Swap(*this);
        return *this;
    }
    ListingRef& operator=(ListingRef&& other) noexcept {
        ListingRef(std::move(other)).Swap(*this);
        return *this;
    }
    ~ListingRef() {
        if (listing_) --listing_->holders_;
    }

    const FolderListing& operator*() const { return *listing_; }
    const FolderListing* operator->() const { return listing_; }
    // For the search reading the listing's next batch.
    FolderListing& Reading() const { return *listing_; }
    explicit operator bool() const { return listing_ != nullptr; }
    void reset() {
        if (listing_) --listing_->holders_;
        listing_ = nullptr;
    }

private:
    void Hold() {
        if (listing_) ++listing_->holders_;
    }
    void Swap(ListingRef& other) noexcept { std::swap(listing_, other.listing_); }
    FolderListing* listing_ = nullptr;
};

// The kernel's error value for an errno of a failed open.
DWORD ErrorFromErrno(int error);

// getdents64: fills buffer with entry records; 0 at the folder's end, -1 with errno set.
ssize_t ReadEntries(int folder, void* buffer, size_t size);
using EntryReader = ssize_t (*)(int folder, void* buffer, size_t size);

// Reads the entries of the open folder on device into listing: every entry, or, of a folder
// too large to keep whole, the first batch, listing.rest then reading the rest. At a drive
// root "." and ".." are left out; the entries matchWith matches (when given) are noted. With
// keepForLater, a folder read in batches keeps apart what a later search may ask (see
// FolderListing). The folder stays open: its reader may open its subfolders through it. A
// first read that fails is a folder that cannot be read (its error is returned); one that fails
// later keeps the entries read before it.
DWORD ReadFolder(FolderListing& listing, int folder, dev_t device, bool atDriveRoot,
                 FileSystemKinds& kinds, const std::shared_ptr<const NamePattern>& matchWith,
                 bool keepForLater, EntryReader reader = ReadEntries);
// The next batch of a folder read in batches, from where the last ended, over it; false once
// none is left (then the listing is complete).
bool ReadNextBatch(FolderListing& listing, int rest);

}  // namespace halvory::posix
