// The wildcard rules of the kernel's directory search, on UTF-8 names: "*" any run of
// characters, "?" exactly one, everything else itself ignoring case (Unicode simple case
// folding and nothing else, so İ, which only folds to two code points, matches itself alone).
// "*.*" matches every name, "NAME.*" also matches NAME without an extension, and a pattern
// ending in "." matches names without one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::posix {

class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);

    // The common shapes ("*.txt", "readme*", "hosts") answered from the bytes of an ASCII
    // ending, beginning or name, else the general match.
    bool Matches(std::string_view name) const {
        // A short fixed end of a name of eight bytes or more, compared as one word: what a
        // walk asks of nearly every name.
        if (word_.keep != 0 && name.size() >= 8) {
            const Quick quick =
                ByWord(name.data() + (shape_ == Shape::Suffix ? name.size() - 8 : 0));
            if (quick != Quick::Ask) return quick == Quick::Yes;
        }
        return MatchesOutOfLine(name);
    }
    // The same, for a name at least eight bytes into a buffer, such as one in its getdents64
    // record after the record's fixed fields: the word before its end is read whatever the
    // name's length, so that a short name ("." and ".." in every folder) is answered here too.
    bool MatchesWithRoomBefore(std::string_view name) const {
        if (suffixWordFrom_ != 0) {
            // Each character of the ASCII suffix takes a byte of the name at least.
            if (name.size() < suffixWordFrom_) return false;
            const Quick quick = ByWord(name.data() + name.size() - 8);
            if (quick != Quick::Ask) return quick == Quick::Yes;
            return MatchesOutOfLine(name);
        }
        return Matches(name);
    }
    // The general match alone, whatever the pattern's shape: what Matches must agree with.
    bool MatchesByGlob(std::string_view name) const;
    bool MatchesEverything() const { return shape_ == Shape::Everything; }

    // A pattern's folded units, wildcards marked, and where its last "*" stands (npos: none),
    // found once rather than for every name.
    struct Glob {
        std::vector<std::uint32_t> units;
        size_t lastStar = static_cast<size_t>(-1);
        void FindLastStar();
    };

private:
    enum class Shape { Everything, Suffix, Prefix, Literal, General };
    // The answer of a shape's fast path: decided, or left to the general match.
    enum class Quick { No, Yes, Ask };
    Quick QuickMatch(std::string_view name) const;
    // The eight bytes from at against word_: Ask where they differ and one of them is not
    // ASCII, which might fold to an ASCII character.
    Quick ByWord(const char* at) const {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, 8);
        bytes &= word_.keep;
        if ((bytes | word_.fold) == word_.want) return Quick::Yes;
        return (bytes & 0x8080808080808080ull) == 0 ? Quick::No : Quick::Ask;
    }
    bool MatchesOutOfLine(std::string_view name) const;

    // A Suffix or Prefix of at most eight bytes as a word of a little-endian machine: the
    // bytes compared (keep), the 0x20 bit that folds A-Z to a-z where the text has a letter
    // (fold), and the text itself there (want). keep 0: no word.
    struct Word {
        std::uint64_t keep = 0;
        std::uint64_t fold = 0;
        std::uint64_t want = 0;
    };
    Word word_;
    // A Suffix held in word_: the length of its text; else 0.
    size_t suffixWordFrom_ = 0;

    Shape shape_ = Shape::General;
    // The ASCII text of a Suffix, Prefix or Literal, lower case.
    std::string fixed_;
    Glob pattern_;
    // The pattern without its trailing ".*" or ".", for the extension rules.
    Glob withoutExtension_;
    bool endsWithDotStar_ = false;
    bool endsWithDot_ = false;
};

// Case-folded characters of a name: one unit per UTF-8 code point, and one per byte that is
// not part of valid UTF-8 (kept apart from every code point).
void FoldName(std::string_view name, std::vector<std::uint32_t>& units);

}  // namespace halvory::posix
