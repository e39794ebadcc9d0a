/*
 * Packs NUL-terminated lines into large chunks, each line found through a 64-bit index entry.
 * Chunks stay put as more are added, so views from Line last until Clear.
 */
#include "platform/qt/line_store.h"

#include <algorithm>
#include <cstring>

namespace halvory::qt {

void LineStore::Reserve(std::size_t lines, std::size_t bytes) {
    reservedLines_ = std::max(reservedLines_, lines);
    index_.reserve(reservedLines_);
    if (chunks_.empty()) AddChunk(bytes);
}

void LineStore::AddChunk(std::size_t minimum) {
    Chunk chunk;
    chunk.size = std::max(kChunkBytes, minimum);
    chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.size);
    chunks_.push_back(std::move(chunk));
    used_ = 0;
}

void LineStore::Append(std::string_view line) {
    const std::size_t needed = line.size() + 1;
    // A line never spans chunks; the old one's leftover room stays unused.
    if (chunks_.empty() || chunks_.back().size - used_ < needed) AddChunk(needed);
    char* at = chunks_.back().bytes.get() + used_;
    std::memcpy(at, line.data(), line.size());
    at[line.size()] = '\0';
    // Chunk 2, offset 5 gives 0x200000005. used_ moves last, so if this throws, the next line
    // overwrites the bytes.
    index_.push_back(static_cast<std::uint64_t>(chunks_.size() - 1) << 32 | used_);
    used_ += needed;
}

void LineStore::Clear() {
    // The first chunk is the reserved room; the rest goes back to the heap.
    if (chunks_.size() > 1) chunks_.resize(1);
    used_ = 0;
    index_.clear();
    // clear() keeps the capacity, so a swap gives it back.
    if (index_.capacity() > reservedLines_) {
        std::vector<std::uint64_t> smaller;
        smaller.reserve(reservedLines_);
        index_.swap(smaller);
    }
}

std::string_view LineStore::Line(std::int64_t i) const {
    const std::uint64_t place = index_[static_cast<std::size_t>(i)];
    // The view stops at the first NUL, also one inside the line.
    return chunks_[place >> 32].bytes.get() + (place & 0xFFFFFFFFu);
}

std::size_t LineStore::AllocatedBytes() const {
    std::size_t bytes = index_.capacity() * sizeof(std::uint64_t);
    for (const Chunk& chunk : chunks_) bytes += chunk.size;
    return bytes;
}

}  // namespace halvory::qt
