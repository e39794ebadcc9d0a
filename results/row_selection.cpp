/*
 * Keeps ranges_ sorted with a gap between neighbours, so that a binary search on the ends finds
 * where a row belongs. Add and Remove edit the ranges at that place, Toggle picks one of them by
 * Contains, and Truncate works from the back.
 */
#include "results/row_selection.h"

#include <algorithm>

namespace halvory::results {

void RowSelection::SelectOnly(std::int64_t a, std::int64_t b) {
    ranges_.assign(1, Range{std::min(a, b), std::max(a, b) + 1});
}

void RowSelection::Add(std::int64_t a, std::int64_t b) {
    Range added{std::min(a, b), std::max(a, b) + 1};
    // The ranges that overlap or touch the new one are merged into it.
    auto from = std::lower_bound(ranges_.begin(), ranges_.end(), added.first,
                                 [](const Range& r, std::int64_t row) { return r.end < row; });
    // With [2,4) and [6,8) held, adding rows 4 to 5 makes [4,6), which touches both: the three
    // become [2,8).
    auto to = from;
    while (to != ranges_.end() && to->first <= added.end) {
        added.first = std::min(added.first, to->first);
        added.end = std::max(added.end, to->end);
        ++to;
    }
    from = ranges_.erase(from, to);
    ranges_.insert(from, added);
}

void RowSelection::Remove(std::int64_t row) {
    auto at = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                               [](std::int64_t r, const Range& range) { return r < range.end; });
    if (at == ranges_.end() || at->first > row) return;
    const Range whole = *at;
    at = ranges_.erase(at);
    // The later part goes in first, and the earlier one is then inserted before it, which keeps
    // the order. Removing 5 from [3,8) leaves [3,5) and [6,8).
    if (row + 1 < whole.end) at = ranges_.insert(at, Range{row + 1, whole.end});
    if (whole.first < row) ranges_.insert(at, Range{whole.first, row});
}

void RowSelection::Toggle(std::int64_t row) {
    if (Contains(row)) {
        Remove(row);
    } else {
        Add(row, row);
    }
}

void RowSelection::Truncate(std::int64_t rows) {
    while (!ranges_.empty() && ranges_.back().first >= rows) ranges_.pop_back();
    // Only the last range can still reach past the end: [3,8) cut to 5 rows becomes [3,5).
    if (!ranges_.empty()) ranges_.back().end = std::min(ranges_.back().end, rows);
}

bool RowSelection::Contains(std::int64_t row) const {
    const auto at =
        std::upper_bound(ranges_.begin(), ranges_.end(), row,
                         [](std::int64_t r, const Range& range) { return r < range.end; });
    return at != ranges_.end() && at->first <= row;
}

std::int64_t RowSelection::Count() const {
    std::int64_t count = 0;
    for (const Range& range : ranges_) count += range.end - range.first;
    return count;
}

}  // namespace halvory::results
