// The result list's lines, stored compactly: the bytes of every line, each ended by a NUL, in
// large chunks, and one 64-bit index entry a line, in blocks of a fixed size. No allocation per
// line, and growing never copies what is already stored: with a million lines, moving a
// growing index would stall the walk for milliseconds. The Qt list and the benchmark's
// list-only toolkit both keep their lines here, so that they are measured alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace halvory::results {

class LineStore {
public:
    // Room for about this many lines and bytes; more can be stored after.
    void Reserve(std::size_t lines, std::size_t bytes);
    void Append(std::string_view line);
    // Forgets every line; keeps the reserved room.
    void Clear();

    std::int64_t Count() const { return count_; }
    // The line's bytes; the NUL that ends them follows the view.
    std::string_view Line(std::int64_t i) const;
    // Bytes of the lines themselves, without their ends.
    std::int64_t LineBytes() const { return lineBytes_; }
    // Bytes held from the heap for the lines and their index.
    std::size_t AllocatedBytes() const;

private:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    static constexpr int kIndexBlockShift = 15;
    static constexpr std::size_t kIndexBlockEntries = std::size_t{1} << kIndexBlockShift;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    void AddChunk(std::size_t minimum);
    // Index blocks for at least this many lines.
    void AddIndexBlocks(std::size_t lines);

    std::vector<Chunk> chunks_;
    std::size_t used_ = 0;  // bytes used in the last chunk
    // Each line's place: its chunk in the high 32 bits, its offset in the low 32.
    std::vector<std::unique_ptr<std::uint64_t[]>> indexBlocks_;
    std::int64_t count_ = 0;
    std::int64_t lineBytes_ = 0;
    std::size_t reservedLines_ = 0;
};

}  // namespace halvory::results
