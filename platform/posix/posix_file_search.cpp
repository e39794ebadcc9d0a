#include "platform/posix/posix_file_search.h"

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

DWORD PosixFileSearch::GetLogicalDrives() {
    lastError_ = ERROR_SUCCESS;
    return drives_.Mask();
}

std::shared_ptr<const FolderListing> PosixFileSearch::Listing(const ResolvedSearch& where,
                                                              DWORD& error) {
    // The folder's own times show a change of its entries or of its name since the read; a
    // search right after another of the same folder needs no second lookup of its path.
    if (recent_ && recentFolder_ == where.folder && recent_->Unchanged(recentDescriptor_)) {
        return recent_;
    }
    ReadResult read = ReadFolder(where.folder, where.atDriveRoot, opener_);
    error = read.error;
    if (read.listing && read.listing->reusable) {
        recent_ = read.listing;
        recentFolder_ = where.folder;
        recentDescriptor_ = std::move(read.folder);
    } else {
        recent_.reset();
        recentDescriptor_ = FileDescriptor();
    }
    return std::move(read.listing);
}

SearchHandle PosixFileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    if (!fileName || !findData) {
        lastError_ = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = ERROR_SUCCESS;
    const ResolvedSearch* where = resolver_.Resolve(drives_, fileName, error);
    if (!where) {
        lastError_ = error;
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<const FolderListing> listing = Listing(*where, error);
    if (!listing) {
        lastError_ = error;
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
    search.listing = std::move(listing);
    search.pattern.emplace(where->pattern);
    search.next = 0;
    search.open = true;
    // 31 bits, so that a handle is never negative.
    search.generation = search.generation % 0x7FFFFFFF + 1;

    if (where->pattern.empty() || !DeliverNext(search, findData)) {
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

BOOL PosixFileSearch::FindClose(SearchHandle handle) {
    if (!Find(handle)) {
        lastError_ = ERROR_INVALID_HANDLE;
        return 0;
    }
    Release(static_cast<size_t>(handle & 0xFFFFFFFF) - 1);
    lastError_ = ERROR_SUCCESS;
    return 1;
}

PosixFileSearch::Search* PosixFileSearch::Find(SearchHandle handle) {
    if (handle == INVALID_HANDLE_VALUE || handle <= 0) return nullptr;
    const auto value = static_cast<std::uint64_t>(handle);
    const std::uint64_t slotNumber = value & 0xFFFFFFFF;
    if (slotNumber == 0 || slotNumber > searchSlots_.size()) return nullptr;
    Search& search = searchSlots_[slotNumber - 1];
    if (!search.open || search.generation != static_cast<std::uint32_t>(value >> 32)) return nullptr;
    return &search;
}

bool PosixFileSearch::DeliverNext(Search& search, WIN32_FIND_DATA* findData) {
    const FolderListing& listing = *search.listing;
    while (search.next < listing.entries.size()) {
        const FolderListing::Entry& entry = listing.entries[search.next++];
        const std::string_view name = listing.Name(entry);
        // The listing holds no name longer than the record's field; never written past it.
        if (name.size() >= sizeof findData->cFileName || !search.pattern->Matches(name)) continue;
        std::memset(findData, 0, offsetof(WIN32_FIND_DATA, cFileName));
        findData->dwFileAttributes = entry.isFolder ? FILE_ATTRIBUTE_DIRECTORY
                                     : entry.isLink ? FILE_ATTRIBUTE_REPARSE_POINT
                                                    : FILE_ATTRIBUTE_NORMAL;
        std::memcpy(findData->cFileName, name.data(), name.size());
        findData->cFileName[name.size()] = '\0';
        findData->cAlternateFileName[0] = '\0';
        return true;
    }
    return false;
}

void PosixFileSearch::Release(size_t slot) {
    Search& search = searchSlots_[slot];
    search.open = false;
    search.listing.reset();
    search.pattern.reset();
    freeSlots_.push_back(slot);
}

}  // namespace halvory::posix
