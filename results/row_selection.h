// The result list's selected rows, held as sorted, disjoint ranges: selecting all of a million
// rows is one range, and a row's state is a binary search. Rows are never inserted or removed
// in the middle of the list, so the ranges never need to move.
#pragma once

#include <cstdint>
#include <vector>

namespace halvory::results {

class RowSelection {
public:
    // Rows first to end, one past the last.
    struct Range {
        std::int64_t first = 0;
        std::int64_t end = 0;
        bool operator==(const Range&) const = default;
    };

    void Clear() { ranges_.clear(); }
    // The rows from a to b, both included, in either order, and no other.
    void SelectOnly(std::int64_t a, std::int64_t b);
    // Adds the rows from a to b, both included, in either order.
    void Add(std::int64_t a, std::int64_t b);
    void Remove(std::int64_t row);
    void Toggle(std::int64_t row);
    // Drops every row from `rows` on.
    void Truncate(std::int64_t rows);

    bool Contains(std::int64_t row) const;
    bool Empty() const { return ranges_.empty(); }
    std::int64_t Count() const;
    const std::vector<Range>& Ranges() const { return ranges_; }

private:
    std::vector<Range> ranges_;  // sorted, neither overlapping nor touching
};

}  // namespace halvory::results
