#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstddef>
#include <cstring>

namespace halvory::posix {

namespace {

// What one getdents64 call is given: most folders fit at once.
constexpr size_t kReadSize = FolderListing::kReadRoom;
// The shortest record getdents64 gives: a name of one byte, its NUL, padded to eight bytes.
constexpr size_t kSmallestRecord = 24;
// Storage a listing keeps for its next folder; one of a huge folder gives the rest back.
constexpr size_t kKeptCapacity = 1 << 20;
constexpr size_t kKeptEntries = kKeptCapacity / kSmallestRecord;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The length of a record's name, from the record's last eight bytes, which hold its NUL: a
// record is its fixed fields and the name with one NUL, padded to eight bytes. Bytes after the
// NUL are whatever the buffer held.
[[gnu::always_inline]] inline size_t NameLength(const dirent64& entry) {
    constexpr size_t kNameOffset = offsetof(dirent64, d_name);
    if constexpr (std::endian::native != std::endian::little) {
        return std::strlen(entry.d_name);
    } else {
        const size_t size = entry.d_reclen;
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(&entry) + size - 8, 8);
        // In the shortest record the word begins with the record's length and type, not the name.
        if (size == kSmallestRecord) word |= (std::uint64_t{1} << (8 * (kNameOffset - 16))) - 1;
        const std::uint64_t zeros =
            (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
        if (zeros == 0) [[unlikely]] return std::strlen(entry.d_name);  // not as the kernel pads
        return size - 8 + static_cast<size_t>(std::countr_zero(zeros) / 8) - kNameOffset;
    }
}

// Adds the entries of one read's records to the listing, noting the links and (kMatching) the
// entries the pattern matches; at a drive root "." and ".." are left out. Returns the last
// record.
template <bool kMatching, bool kAtDriveRoot>
const dirent64& AddEntries(FolderListing& listing, int folder, char* records, size_t bytes,
                           const NamePattern* pattern) {
    char* const end = records + bytes;
    static_assert(offsetof(dirent64, d_name) >= 8, "a name has a word of room before it");
    // The system's spelling: "\" in a POSIX name is shown as "/" (a POSIX name holds no "/").
    // Rare: the records' next backslash is looked for again only once passed (their binary
    // fields hold such bytes too); none is one past the end.
    const auto nextBackslash = [end](const char* from) {
        const void* found = std::memchr(from, '\\', static_cast<size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* backslash = nextBackslash(records);
    FoundEntry* const first = listing.entries.Reserve(bytes / kSmallestRecord);
    FoundEntry* out = first;
    // A read that returned bytes holds at least one record.
    const dirent64* entry = reinterpret_cast<const dirent64*>(records);
    for (char* record = records; record < end; record += entry->d_reclen) {
        entry = reinterpret_cast<const dirent64*>(record);
        char* const name = record + offsetof(dirent64, d_name);
        if (kAtDriveRoot && IsDotOrDotDot(name)) continue;
        const size_t length = NameLength(*entry);
        // Longer than the entry record can carry, a name no path could open: a cut name would
        // lead elsewhere.
        if (length >= kEntryNameSize) [[unlikely]] continue;
        while (backslash < name + length) [[unlikely]] {
            if (backslash >= name) {
                std::replace(name, name + length, '\\', '/');
                backslash = nextBackslash(name + length);
            } else {
                backslash = nextBackslash(name);
            }
        }
        const auto index = [&] {
            return static_cast<std::uint32_t>(listing.entries.size() +
                                              static_cast<size_t>(out - first));
        };
        const unsigned char type = entry->d_type;
        bool isFolder = type == DT_DIR;
        // Files and folders, nearly every entry, are told apart at once.
        if (type != DT_REG && !isFolder) [[unlikely]] {
            if (type == DT_LNK) {
                listing.links.push_back(index());
            } else if (type == DT_UNKNOWN) {
                // Only where the file system does not give the type in the entry.
                struct stat info {};
                const bool known = fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
                isFolder = known && S_ISDIR(info.st_mode);
                if (known && S_ISLNK(info.st_mode)) listing.links.push_back(index());
            }
        }
        if constexpr (kMatching) {
            // The record's fixed fields lie before the name.
            if (pattern->MatchesWithRoomBefore({name, length})) {
                listing.matches.push_back(index());
            }
        }
        std::construct_at(out++, FoundEntry{{name, length}, isFolder});
    }
    listing.entries.Added(static_cast<size_t>(out - first));
    return *entry;
}

}  // namespace

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        // A folder swapped for a link (or, beneath the root, for anything leading out of it)
        // is a folder that vanished.
        case ELOOP:
        case EXDEV:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EIO:
        case ENXIO:
        case ENOMEDIUM:
        case ENODEV:
            return ERROR_NOT_READY;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

ssize_t ReadEntries(int folder, void* buffer, size_t size) {
    return getdents64(folder, buffer, size);
}

[[gnu::always_inline]] inline FoundEntry* EntryArray::Reserve(size_t more) {
    if (capacity_ - size_ >= more) [[likely]] return entries_ + size_;
    return Grow(more);
}

FoundEntry* EntryArray::Grow(size_t more) {
    const size_t capacity = std::max(size_ + more, 2 * capacity_);
    FoundEntry* grown = std::allocator<FoundEntry>().allocate(capacity);
    std::uninitialized_copy_n(entries_, size_, grown);
    Free();
    entries_ = grown;
    capacity_ = capacity;
    return entries_ + size_;
}

static_assert(sizeof(ino_t) == sizeof(dirent64{}.d_ino));

ino_t FolderListing::InodeOf(std::string_view name) const {
    for (const Entry& entry : entries) {
        if (entry.name != name) continue;
        // The name lies in its record, where getdents64 put it.
        const char* record = entry.name.data() - offsetof(dirent64, d_name);
        ino_t inode;
        std::memcpy(&inode, record + offsetof(dirent64, d_ino), sizeof inode);
        return inode;
    }
    return 0;
}

bool FolderListing::IsLinkAmongLinks(const Entry& entry) const {
    const auto index = static_cast<std::uint32_t>(&entry - entries.data());
    return std::binary_search(links.begin(), links.end(), index);
}

// A kept entry is a head byte, its name's length when under 63 (else 63, the length in two
// bytes after it) with the kind in the top two bits, and the name.
namespace {
constexpr unsigned kLongName = 63;
constexpr unsigned kFolderBit = 1u << 6;
constexpr unsigned kLinkBit = 1u << 7;
}  // namespace

void KeptEntries::Add(std::string_view name, bool isFolder, bool isLink) {
    const bool longName = name.size() >= kLongName;
    const size_t size = 1 + (longName ? 2 : 0) + name.size();
    if (blocks_.empty() || kBlockSize - used_.back() < size) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize + kSlack));
        used_.push_back(0);
    }
    char* at = blocks_.back().get() + used_.back();
    *at++ = static_cast<char>((longName ? kLongName : name.size()) | (isFolder ? kFolderBit : 0) |
                              (isLink ? kLinkBit : 0));
    if (longName) {
        const auto length = static_cast<std::uint16_t>(name.size());
        std::memcpy(at, &length, 2);
        at += 2;
    }
    std::memcpy(at, name.data(), name.size());
    used_.back() += size;
}

bool KeptEntries::Next(Place& place, Entry& entry) const {
    for (; place.block < blocks_.size(); ++place.block, place.offset = 0) {
        if (place.offset == used_[place.block]) continue;
        const char* at = blocks_[place.block].get() + place.offset;
        const auto head = static_cast<unsigned char>(*at++);
        size_t length = head & kLongName;
        if (length == kLongName) {
            std::uint16_t longLength;
            std::memcpy(&longLength, at, 2);
            length = longLength;
            at += 2;
        }
        entry = {{at, length}, (head & kFolderBit) != 0, (head & kLinkBit) != 0};
        place.offset = static_cast<size_t>(at + length - blocks_[place.block].get());
        return true;
    }
    return false;
}

void KeptEntries::Clear() {
    if (blocks_.empty()) return;
    blocks_.resize(1);
    used_.assign(1, 0);
}

[[gnu::always_inline]] inline void FolderListing::ClearBatch() {
    entries.clear();
    links.clear();
    matches.clear();
    block_ = 0;
    used_ = 0;
    batchBytes_ = 0;
}

[[gnu::always_inline]] inline void FolderListing::Clear() {
    ClearBatch();
    if (inBatches) [[unlikely]] {
        inBatches = false;
        complete = true;
        rest = FileDescriptor();
        kept.Clear();
    }
    if (blocks_.size() * kBlockSize > kKeptCapacity) {
        blocks_.resize(kKeptCapacity / kBlockSize);
        blocks_.shrink_to_fit();
    }
    if (entries.capacity() > kKeptEntries) {
        entries.Release();
        matches.shrink_to_fit();
        links.shrink_to_fit();
    }
}

void FolderListing::Forget() {
    Clear();
    matchedWith.reset();
}

[[gnu::always_inline]] inline char* FolderListing::Room(size_t bytes) {
    // A block too full for the read is left as it is; the next one takes the read.
    if (block_ < blocks_.size() && kBlockSize - used_ < bytes) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize + kRecordsSlack));
    }
    return blocks_[block_].get() + used_;
}

namespace {

// Reads records into the listing until the folder's end or, unless whole, until its batch is
// full; true at the end. A first read of the folder that fails is the folder's error; a later
// one ends the folder there, as if its last entry had been reached.
[[gnu::always_inline]] inline bool ReadRecords(FolderListing& listing, int folder, bool whole,
                                              bool firstOfFolder, int& firstError) {
    const NamePattern* const pattern = listing.matchedWith.get();
    const bool atDriveRoot = listing.reading.atDriveRoot;
    for (bool first = firstOfFolder;; first = false) {
        if (!whole && listing.BatchBytes() >= FolderListing::kBatchBytes) return false;
        char* const buffer = listing.Room(kReadSize);
        ssize_t bytes;
        do {
            bytes = listing.reading.reader(folder, buffer, kReadSize);
        } while (bytes < 0 && errno == EINTR);
        if (bytes < 0) {
            if (first) firstError = errno;
            return true;
        }
        if (bytes == 0) return true;
        const auto size = static_cast<size_t>(bytes);
        listing.Keep(size);
        const dirent64* last;
        if (atDriveRoot) {
            last = pattern ? &AddEntries<true, true>(listing, folder, buffer, size, pattern)
                           : &AddEntries<false, true>(listing, folder, buffer, size, pattern);
        } else {
            last = pattern ? &AddEntries<true, false>(listing, folder, buffer, size, pattern)
                           : &AddEntries<false, false>(listing, folder, buffer, size, pattern);
        }
        // The end is reached: ext4 tells it in the last entry's offset (the largest 64-bit
        // position), so the further read that would only return nothing is left out.
        if (last->d_off == INT64_MAX && listing.reading.ext4) return true;
    }
}

// The same, for the rare reads: a folder's rest, whose failure only ends it.
[[gnu::noinline]] bool ReadMoreRecords(FolderListing& listing, int folder, bool whole) {
    int notTheFirst = 0;
    return ReadRecords(listing, folder, whole, false, notTheFirst);
}

// What a later search may ask of the batch just read, kept apart before it gives way.
void KeepBatch(FolderListing& listing) {
    if (!listing.keepsForLater) return;
    const auto keep = [&](const FoundEntry& entry) {
        listing.kept.Add(entry.name, entry.isFolder, listing.IsLink(entry));
    };
    if (listing.matchedWith) {
        for (const std::uint32_t index : listing.matches) keep(listing.entries[index]);
    } else {
        for (const FoundEntry& entry : listing.entries) keep(entry);
    }
}

}  // namespace

DWORD ReadFolder(FolderListing& listing, int folder, dev_t device, bool atDriveRoot,
                 FileSystemKinds& kinds, const std::shared_ptr<const NamePattern>& matchWith,
                 bool keepForLater, EntryReader reader) {
    const FileSystemKind& kind = kinds.Of(device, folder);
    if (kind.pseudo) return ERROR_ACCESS_DENIED;
    listing.Clear();
    // Nearly always the pattern of the folder read before.
    if (listing.matchedWith != matchWith) listing.matchedWith = matchWith;
    listing.reading = {atDriveRoot, kind.ext4, reader};
    listing.keepsForLater = keepForLater;
    int error = 0;
    if (ReadRecords(listing, folder, false, true, error)) {
        return error != 0 ? ErrorFromErrno(error) : ERROR_SUCCESS;
    }
    // Too large to keep whole: the rest is read batch by batch, each over the last, through a
    // descriptor of its own that goes on from where the folder's read is.
    FileDescriptor rest(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (rest.get() < 0) {
        // No descriptor left for it: the folder is kept whole after all.
        ReadMoreRecords(listing, folder, true);
        return ERROR_SUCCESS;
    }
    listing.inBatches = true;
    listing.complete = false;
    listing.rest = std::move(rest);
    KeepBatch(listing);
    return ERROR_SUCCESS;
}

bool ReadNextBatch(FolderListing& listing, int rest) {
    while (!listing.complete) {
        listing.ClearBatch();
        if (ReadMoreRecords(listing, rest, false)) listing.complete = true;
        KeepBatch(listing);
        if (listing.entries.size() != 0) return true;
    }
    return false;
}

}  // namespace halvory::posix
