// The store of the result list's lines: compact however many it holds, and a new run reuses
// the room reserved at load.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "results/line_store.h"

namespace halvory::testing {
namespace {

using results::LineStore;

TEST(LineStore, StoresLinesCompactly) {
    LineStore lines;
    constexpr std::size_t kLines = 200000;
    const std::string line(40, 'x');
    for (std::size_t i = 0; i < kLines; ++i) lines.Append(line);
    EXPECT_EQ(lines.Count(), std::int64_t(kLines));
    EXPECT_EQ(lines.Line(kLines - 1), std::string_view(line));
    // The bytes of each line and at most 24 more, plus the chunk being filled.
    const std::size_t bound = kLines * (line.size() + 24) + (std::size_t{1} << 20);
    EXPECT_LE(lines.AllocatedBytes(), bound);
}

TEST(LineStore, ANewRunStartsFromTheReservedRoom) {
    const std::string line(40, 'x');
    LineStore reserved;
    reserved.Reserve(30000, 6000000);
    const std::size_t room = reserved.AllocatedBytes();
    for (std::size_t i = 0; i < 200000; ++i) reserved.Append(line);
    reserved.Clear();
    EXPECT_EQ(reserved.AllocatedBytes(), room);
    reserved.Append("C:\\again.txt");
    EXPECT_EQ(reserved.Count(), 1);
    EXPECT_EQ(reserved.Line(0), std::string_view("C:\\again.txt"));
}

}  // namespace
}  // namespace halvory::testing
