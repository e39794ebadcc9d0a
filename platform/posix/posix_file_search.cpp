#include "platform/posix/posix_file_search.h"

#include <algorithm>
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

std::shared_ptr<const FolderListing> PosixFileSearch::Listing(std::string_view fileName,
                                                              const ResolvedSearch& where,
                                                              DWORD& error) {
    const char drive = fileName[0];
    const std::string& root = *drives_.Root(drive);
    const std::string_view prefix = fileName.substr(0, fileName.rfind('\\') + 1);
    const WalkChain::Place place = walk_.Locate(prefix);

    FolderOpener::Opened opened;
    std::string physical;
    bool atDriveRoot = where.atDriveRoot;
    switch (place.step) {
        case WalkChain::Step::Same:
            if (place.level->reads.back()->Fresh()) return place.level->reads.back();
            opened = opener_.OpenWalked(drive, root, place.level->physical);
            atDriveRoot = place.level->atDriveRoot;
            break;
        case WalkChain::Step::Subfolder: {
            const std::string& parent = place.level->physical;
            physical.reserve(parent.size() + 1 + place.name.size());
            physical.assign(parent);
            if (!physical.empty()) physical += '/';
            const size_t nameStart = physical.size();
            physical.append(place.name);
            // Back to the POSIX spelling: "/" in a name stands for "\".
            for (size_t i = nameStart; i < physical.size(); ++i) {
                if (physical[i] == '/') physical[i] = '\\';
            }
            opened = opener_.OpenWalked(drive, root, physical);
            atDriveRoot = false;
            break;
        }
        case WalkChain::Step::Typed: {
            std::string_view logical(where.folder);
            logical.remove_prefix(std::min(root.size(), logical.size()));
            while (!logical.empty() && logical.front() == '/') logical.remove_prefix(1);
            opened = opener_.OpenTyped(drive, root, std::string(logical));
            physical = std::move(opened.physical);
            break;
        }
    }
    if (opened.folder.get() < 0) {
        error = ErrorFromErrno(opened.error);
        return nullptr;
    }
    ReadResult read =
        ReadFolder(std::move(opened.folder), opened.device, atDriveRoot, opener_.Kinds());
    error = read.error;
    if (!read.listing) return nullptr;
    if (place.step == WalkChain::Step::Same) {
        walk_.Reread(*place.level, read.listing);
    } else {
        walk_.Enter(prefix, std::move(physical), atDriveRoot, read.listing);
    }
    return std::move(read.listing);
}

std::shared_ptr<const NamePattern> PosixFileSearch::Compiled(const std::string& pattern) {
    for (CompiledPattern& known : compiled_) {
        if (known.pattern && known.text == pattern) return known.pattern;
    }
    // The slot not used last gives way.
    std::swap(compiled_[0], compiled_[1]);
    compiled_[0] = {pattern, std::make_shared<const NamePattern>(pattern)};
    return compiled_[0].pattern;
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
    std::shared_ptr<const FolderListing> listing = Listing(fileName, *where, error);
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
    search.pattern = Compiled(where->pattern);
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
        if (!search.pattern->Matches(name)) continue;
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
