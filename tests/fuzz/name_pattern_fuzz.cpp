// The name matcher against the reference matcher of the documented rules. An input is a
// pattern, a NUL and names separated by NULs (no pattern or name holds one); without a NUL,
// its two halves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/name_pattern.h"
#include "tests/fuzz/reference_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> names;
    std::string_view pattern;
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) {
        pattern = input.substr(0, size / 2);
        names.push_back(input.substr(size / 2));
    } else {
        pattern = input.substr(0, nul);
        for (size_t start = nul + 1; start <= size;) {
            const size_t end = std::min(input.find('\0', start), size);
            names.push_back(input.substr(start, end - start));
            start = end + 1;
        }
    }

    // One pattern made once and matched against every name, as a search does.
    const halvory::posix::NamePattern compiled(pattern);
    for (std::string_view name : names) {
        const bool got = compiled.Matches(name);
        // As a name in its record is asked: other bytes before it.
        std::string inRecord(8, '\x80');
        inRecord.append(name);
        const bool gotInRecord =
            compiled.MatchesWithRoomBefore(std::string_view(inRecord).substr(8));
        // The shapes' fast paths against the general match they stand in for.
        if (got != compiled.MatchesByGlob(name) || gotInRecord != got) {
            std::fprintf(stderr,
                         "pattern \"%.*s\" on name \"%.*s\": fast path %d, in a record %d, "
                         "general %d\n",
                         static_cast<int>(pattern.size()), pattern.data(),
                         static_cast<int>(name.size()), name.data(), got, gotInRecord,
                         compiled.MatchesByGlob(name));
            std::abort();
        }
        if (got != halvory::fuzz::ReferenceMatches(pattern, name)) {
            std::fprintf(stderr, "pattern \"%.*s\" %s name \"%.*s\", the rules say otherwise\n",
                         static_cast<int>(pattern.size()), pattern.data(),
                         got ? "matches" : "does not match", static_cast<int>(name.size()),
                         name.data());
            std::abort();
        }
    }
    return 0;
}
