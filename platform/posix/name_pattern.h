// The wildcard rules of the kernel's directory search, on UTF-8 names: "*" any run of
// characters, "?" exactly one, everything else itself ignoring case (Unicode simple case
// folding and nothing else, so İ, which only folds to two code points, matches itself alone).
// "*.*" matches every name, "NAME.*" also matches NAME without an extension, and a pattern
// ending in "." matches names without one.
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
public:
    // A pattern's folded units, wildcards marked, and where its last "*" stands (npos: none),
    // found once rather than for every name.
    struct Glob {
        std::vector<std::uint32_t> units;
        size_t lastStar = static_cast<size_t>(-1);
        void FindLastStar();
    };

private:
    Glob pattern_;
    // The pattern without its trailing ".*" or ".", for the extension rules.
    Glob withoutExtension_;
    bool endsWithDotStar_ = false;
    bool endsWithDot_ = false;
    bool matchesEverything_ = false;
};

// Case-folded characters of a name: one unit per UTF-8 code point, and one per byte that is
// not part of valid UTF-8 (kept apart from every code point).
void FoldName(std::string_view name, std::vector<std::uint32_t>& units);

}  // namespace halvory::posix
