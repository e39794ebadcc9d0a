/*
 * Decides by plain recursion whether a name fits a wildcard pattern. ReferenceMatches splits both
 * texts into characters through DecodeOne, runs the whole pattern, and only if that fails retries
 * with a special ending cut off. Glob keeps references to both character lists, so they must
 * outlive it unchanged. GlobMatches builds and drops one Glob per run, which lets the pattern be
 * shortened between runs.
 */
#include "tests/fuzz/reference_matcher.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/posix/simple_case_folding.h"

namespace halvory::fuzz {

namespace {

// A character: a code point, or a byte outside valid UTF-8 (never equal to any code point).
struct Character {
    std::uint32_t value;
    // Keeps a lone byte 0xE9 apart from U+00E9, which has the same value.
    bool rawByte;
    bool operator==(const Character&) const = default;
};

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the valid UTF-8 sequence at the start of text, with its length; length 0
// where no valid sequence starts (overlong forms, surrogates and values past U+10FFFF are not
// valid).
std::pair<std::uint32_t, size_t> DecodeOne(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Read before any size check, so text must not be empty.
    const unsigned char first = byte(0);
    size_t length = first < 0x80 ? 1 : first >= 0xC0 && first < 0xE0 ? 2
                                     : first >= 0xE0 && first < 0xF0 ? 3
                                     : first >= 0xF0 && first < 0xF8 ? 4
                                                                     : 0;
    if (length == 0 || text.size() < length) return {0, 0};
    // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. E6
    // 97 A5 goes 0x6, 0x197, 0x65E5.
    std::uint32_t value = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (!Continuation(byte(i))) return {0, 0};
        value = value << 6 | (byte(i) & 0x3F);
    }
    // Indexed by length. C0 80 decodes to 0, below 0x80, so it is refused as overlong.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0, 0};
    }
    return {value, length};
}

std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> characters;
    for (size_t i = 0; i < text.size();) {
        const auto [value, length] = DecodeOne(text.substr(i));
        // Only one byte is given up, and decoding resumes at the next: E6 41 becomes a raw byte
        // and then "A".
        if (length == 0) {
            characters.push_back({static_cast<unsigned char>(text[i]), true});
            ++i;
        } else {
            characters.push_back({value, false});
            i += length;
        }
    }
    return characters;
}

bool Is(const Character& c, char ascii) {
    return !c.rawByte && c.value == static_cast<unsigned char>(ascii);
}

bool SameIgnoringCase(const Character& a, const Character& b) {
    if (a.rawByte || b.rawByte) return a == b;
    return posix::SimpleCaseFold(a.value) == posix::SimpleCaseFold(b.value);
}

class Glob {
public:
    Glob(const std::vector<Character>& pattern, const std::vector<Character>& name)
        : pattern_(pattern), name_(name), memo_((pattern.size() + 1) * (name.size() + 1), kUnknown) {}

    // Whether pattern from p on matches name from n on; remembered, so that many stars cost
    // no more than the pattern's length times the name's.
    bool Match(size_t p, size_t n) {
        // One row per pattern position, with a column for the name's end too. The reference stays
        // good through the recursion because memo_ is never resized.
        signed char& known = memo_[p * (name_.size() + 1) + n];
        if (known != kUnknown) return known;
        bool result;
        if (p == pattern_.size()) {
            result = n == name_.size();
        } else if (Is(pattern_[p], '*')) {
            // The star matches nothing, or takes one character and stays. Tested before the end of
            // the name, so that a trailing star can still match there.
            result = Match(p + 1, n) || (n < name_.size() && Match(p, n + 1));
        } else if (n == name_.size()) {
            result = false;
        } else if (Is(pattern_[p], '?')) {
            result = Match(p + 1, n + 1);
        } else {
            result = SameIgnoringCase(pattern_[p], name_[n]) && Match(p + 1, n + 1);
        }
        known = result;
        return result;
    }

private:
    static constexpr signed char kUnknown = -1;
    const std::vector<Character>& pattern_;
    const std::vector<Character>& name_;
    std::vector<signed char> memo_;
};

bool GlobMatches(const std::vector<Character>& pattern, const std::vector<Character>& name) {
    return Glob(pattern, name).Match(0, 0);
}

}  // namespace

bool ReferenceMatches(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    std::vector<Character> glob = Characters(pattern);
    const std::vector<Character> characters = Characters(name);
    if (GlobMatches(glob, characters)) return true;
    const size_t size = glob.size();
    if (size >= 2 && Is(glob[size - 2], '.') && Is(glob[size - 1], '*')) {
        // "a.*" is cut to "a", which matches the name "a".
        glob.resize(size - 2);
        return GlobMatches(glob, characters);
    }
    if (size >= 1 && Is(glob[size - 1], '.')) {
        // Without this check "*.", cut to "*", would match "a.b" as well.
        for (const Character& c : characters) {
            if (Is(c, '.')) return false;
        }
        glob.resize(size - 1);
        return GlobMatches(glob, characters);
    }
    return false;
}

}  // namespace halvory::fuzz
