// The wildcard rules of the kernel's directory search, on UTF-8 names: "*" any run of
// characters, "?" exactly one, everything else itself ignoring case (Unicode simple case
// folding). "*.*" matches every name, "NAME.*" also matches NAME without an extension, and a
// pattern ending in "." matches names without one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace halvory::posix {

class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);

    bool Matches(std::string_view name) const;
    bool MatchesEverything() const { return matchesEverything_; }

private:
    using Units = std::vector<std::uint32_t>;

    Units pattern_;
    // The pattern without its trailing ".*" or ".", for the extension rules.
    Units withoutExtension_;
    bool endsWithDotStar_ = false;
    bool endsWithDot_ = false;
    bool matchesEverything_ = false;
};

// Case-folded characters of a name: one unit per UTF-8 code point, and one per byte that is
// not part of valid UTF-8 (kept apart from every code point).
void FoldName(std::string_view name, std::vector<std::uint32_t>& units);

}  // namespace halvory::posix
