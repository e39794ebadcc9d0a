/*
 * Packs lines end to end into heap chunks and finds each again through an index entry holding its
 * chunk number and offset. Append writes at used_ in the last chunk and records the place; Line
 * reads it back. Chunks stay where they are as the store grows, so a view from Line lasts until
 * Clear.
 */
#include "results/line_store.h"

#include <algorithm>
#include <cstring>

namespace halvory::results {

void LineStore::Reserve(std::size_t lines, std::size_t bytes) {
    reservedLines_ = std::max(reservedLines_, lines);
    AddIndexBlocks(reservedLines_);
    if (chunks_.empty()) AddChunk(bytes);
}

void LineStore::AddChunk(std::size_t minimum) {
    Chunk chunk;
    chunk.size = std::max(kChunkBytes, minimum);
    chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.size);
    chunks_.push_back(std::move(chunk));
    used_ = 0;
}

void LineStore::AddIndexBlocks(std::size_t lines) {
    while (indexBlocks_.size() * kIndexBlockEntries < lines) {
        indexBlocks_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(kIndexBlockEntries));
    }
}

void LineStore::Append(std::string_view line) {
    const std::size_t needed = line.size() + 1;
    // A line is never split: when the rest of the chunk is too short, that rest stays unused. A
    // line too long for kChunkBytes gets a chunk of its own size.
    if (chunks_.empty() || chunks_.back().size - used_ < needed) AddChunk(needed);
    const auto i = static_cast<std::size_t>(count_);
    if (i >= indexBlocks_.size() * kIndexBlockEntries) AddIndexBlocks(i + 1);
    char* at = chunks_.back().bytes.get() + used_;
    std::memcpy(at, line.data(), line.size());
    at[line.size()] = '\0';
    indexBlocks_[i >> kIndexBlockShift][i & (kIndexBlockEntries - 1)] =
        static_cast<std::uint64_t>(chunks_.size() - 1) << 32 | used_;
    used_ += needed;
    ++count_;
    lineBytes_ += static_cast<std::int64_t>(line.size());
}

void LineStore::Clear() {
    // The first chunk and the reserved index blocks are the reserved room; the rest goes back
    // to the heap.
    if (chunks_.size() > 1) chunks_.resize(1);
    used_ = 0;
    count_ = 0;
    lineBytes_ = 0;
    // Rounds up: 40000 reserved lines keep 2 blocks, none reserved keeps 0.
    const std::size_t keptBlocks =
        (reservedLines_ + kIndexBlockEntries - 1) / kIndexBlockEntries;
    if (indexBlocks_.size() > keptBlocks) {
        indexBlocks_.resize(keptBlocks);
        indexBlocks_.shrink_to_fit();
    }
}

std::string_view LineStore::Line(std::int64_t i) const {
    const auto at = static_cast<std::size_t>(i);
    const std::uint64_t place = indexBlocks_[at >> kIndexBlockShift][at & (kIndexBlockEntries - 1)];
    // The length is not stored; the view is measured up to the NUL that Append wrote.
    return chunks_[place >> 32].bytes.get() + (place & 0xFFFFFFFFu);
}

std::size_t LineStore::AllocatedBytes() const {
    std::size_t bytes = indexBlocks_.size() * kIndexBlockEntries * sizeof(std::uint64_t) +
                        indexBlocks_.capacity() * sizeof(indexBlocks_[0]);
    for (const Chunk& chunk : chunks_) bytes += chunk.size;
    return bytes;
}

}  // namespace halvory::results
