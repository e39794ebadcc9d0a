#include "platform/posix/name_pattern.h"

#include <utf8proc.h>

#include <cstring>

#include "platform/posix/simple_case_folding.h"

namespace halvory::posix {

namespace {

constexpr std::uint32_t kStar = 0xFFFFFFFEu;
constexpr std::uint32_t kQuestion = 0xFFFFFFFDu;
constexpr std::uint32_t kDot = '.';
// Bytes outside valid UTF-8 fold to units above every code point.
constexpr std::uint32_t kRawByte = 0x80000000u;

std::uint32_t FoldCodePoint(std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + ('a' - 'A') : codePoint;
    }
    return SimpleCaseFold(codePoint);
}

// Glob match with single-star backtracking: linear for the usual patterns. unit(n) is the n-th
// folded unit of the name. What follows the last star has a fixed length, so it can only match
// the end of the name: that is tried first (all of "*.txt" but its star), and the backtracking
// runs on the rest only.
template <typename UnitAt>
bool GlobMatch(const NamePattern::Glob& glob, size_t nameSize, UnitAt unit) {
    const std::vector<std::uint32_t>& pattern = glob.units;
    const size_t lastStar = glob.lastStar;
    size_t patternSize = pattern.size();
    if (lastStar != SIZE_MAX) {
        const size_t tail = pattern.size() - lastStar - 1;
        if (nameSize < tail) return false;
        for (size_t i = 0; i < tail; ++i) {
            const std::uint32_t want = pattern[lastStar + 1 + i];
            if (want != kQuestion && want != unit(nameSize - tail + i)) return false;
        }
        nameSize -= tail;
        patternSize = lastStar + 1;
    }

    size_t p = 0, n = 0;
    size_t starP = SIZE_MAX, starN = 0;
    while (n < nameSize) {
        if (p < patternSize && pattern[p] == kStar) {
            starP = p++;
            starN = n;
        } else if (p < patternSize && (pattern[p] == kQuestion || pattern[p] == unit(n))) {
            ++p;
            ++n;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == kStar) ++p;
    return p == patternSize;
}

bool GlobMatch(const NamePattern::Glob& pattern, const std::vector<std::uint32_t>& name) {
    return GlobMatch(pattern, name.size(), [&](size_t n) { return name[n]; });
}

// A name of ASCII bytes only folds byte by byte: one unit a byte, A-Z to a-z.
bool GlobMatchAscii(const NamePattern::Glob& pattern, std::string_view name) {
    return GlobMatch(pattern, name.size(), [&](size_t n) {
        const auto c = static_cast<std::uint32_t>(static_cast<unsigned char>(name[n]));
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    });
}

bool IsAscii(std::string_view name) {
    const char* bytes = name.data();
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < name.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

bool HasDot(const std::vector<std::uint32_t>& name) {
    for (std::uint32_t unit : name) {
        if (unit == kDot) return true;
    }
    return false;
}

}  // namespace

void FoldName(std::string_view name, std::vector<std::uint32_t>& units) {
    units.clear();
    // Never more units than bytes.
    units.reserve(name.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
    size_t i = 0;
    while (i < name.size()) {
        if (bytes[i] < 0x80) {
            units.push_back(FoldCodePoint(bytes[i]));
            ++i;
            continue;
        }
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(
            bytes + i, static_cast<utf8proc_ssize_t>(name.size() - i), &codePoint);
        if (length <= 0) {
            units.push_back(kRawByte | bytes[i]);
            ++i;
        } else {
            units.push_back(FoldCodePoint(static_cast<std::uint32_t>(codePoint)));
            i += static_cast<size_t>(length);
        }
    }
}

void NamePattern::Glob::FindLastStar() {
    lastStar = SIZE_MAX;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == kStar) lastStar = i;
    }
}

namespace {

// Lower case for A-Z only: how an ASCII byte folds.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the bytes are all ASCII and fold to the lower-case ASCII text want (as long).
// No: they are ASCII and differ. Ask: a byte is not ASCII, and a character of the name might
// fold to an ASCII one (K, the Kelvin sign, folds to k).
enum class Fixed { Equal, Differ, NotAscii };
Fixed CompareFolded(const char* bytes, std::string_view want) {
    Fixed result = Fixed::Equal;
    for (size_t i = 0; i < want.size(); ++i) {
        const char c = bytes[i];
        if (static_cast<unsigned char>(c) >= 0x80) return Fixed::NotAscii;
        if (FoldAscii(c) != want[i]) result = Fixed::Differ;
    }
    return result;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) {
    if (pattern == "*" || pattern == "*.*") {
        shape_ = Shape::Everything;
        return;
    }
    // An ASCII text with no wildcard, by a star at one end or none: its names are known from
    // their bytes there. One that ends in "." has the extension rules, left to the general match.
    const bool leadingStar = pattern.size() > 1 && pattern.front() == '*';
    const bool trailingStar = !leadingStar && pattern.size() > 1 && pattern.back() == '*';
    const std::string_view text =
        pattern.substr(leadingStar ? 1 : 0, pattern.size() - (leadingStar || trailingStar));
    bool plain = !text.empty() && text.back() != '.';
    for (char c : text) {
        if (c == '*' || c == '?' || static_cast<unsigned char>(c) >= 0x80) plain = false;
    }
    if (plain) {
        shape_ = leadingStar ? Shape::Suffix : trailingStar ? Shape::Prefix : Shape::Literal;
        for (char c : text) fixed_.push_back(FoldAscii(c));
        const size_t size = fixed_.size();
        if constexpr (std::endian::native == std::endian::little) {
            if (shape_ != Shape::Literal && size <= 8) {
                // A suffix lies in the word's last bytes, a prefix in its first.
                const size_t at = shape_ == Shape::Suffix ? 8 - size : 0;
                for (size_t i = 0; i < size; ++i) {
                    const auto c = static_cast<unsigned char>(fixed_[i]);
                    const unsigned shift = 8 * static_cast<unsigned>(at + i);
                    word_.keep |= std::uint64_t{0xFF} << shift;
                    word_.want |= std::uint64_t{c} << shift;
                    if (c >= 'a' && c <= 'z') word_.fold |= std::uint64_t{0x20} << shift;
                }
                if (shape_ == Shape::Suffix) suffixWordFrom_ = size;
            }
        }
    }

    std::vector<std::uint32_t>& units = pattern_.units;
    FoldName(pattern, units);
    for (std::uint32_t& unit : units) {
        if (unit == '*') unit = kStar;
        else if (unit == '?') unit = kQuestion;
    }
    pattern_.FindLastStar();
    const size_t size = units.size();
    if (size >= 2 && units[size - 2] == kDot && units[size - 1] == kStar) {
        endsWithDotStar_ = true;
        withoutExtension_.units.assign(units.begin(), units.end() - 2);
    } else if (size >= 1 && units[size - 1] == kDot) {
        endsWithDot_ = true;
        withoutExtension_.units.assign(units.begin(), units.end() - 1);
    }
    withoutExtension_.FindLastStar();
}

// A code point takes at least one byte, and an ASCII byte is always a code point of its own:
// where the bytes at the fixed end are ASCII, so are the name's characters there.
NamePattern::Quick NamePattern::QuickMatch(std::string_view name) const {
    const size_t size = fixed_.size();
    Fixed compared;
    switch (shape_) {
        case Shape::Everything:
            return Quick::Yes;
        case Shape::Suffix:
            if (name.size() < size) return Quick::No;
            compared = CompareFolded(name.data() + name.size() - size, fixed_);
            break;
        case Shape::Prefix:
            if (name.size() < size) return Quick::No;
            compared = CompareFolded(name.data(), fixed_);
            break;
        case Shape::Literal:
            if (name.size() < size) return Quick::No;
            if (name.size() > size) return IsAscii(name) ? Quick::No : Quick::Ask;
            compared = CompareFolded(name.data(), fixed_);
            break;
        default:
            return Quick::Ask;
    }
    if (compared == Fixed::NotAscii) return Quick::Ask;
    return compared == Fixed::Equal ? Quick::Yes : Quick::No;
}

bool NamePattern::MatchesOutOfLine(std::string_view name) const {
    const Quick quick = QuickMatch(name);
    if (quick != Quick::Ask) return quick == Quick::Yes;
    return MatchesByGlob(name);
}

bool NamePattern::MatchesByGlob(std::string_view name) const {
    if (shape_ == Shape::Everything) return true;
    if (IsAscii(name)) {
        if (GlobMatchAscii(pattern_, name)) return true;
        if (endsWithDotStar_) return GlobMatchAscii(withoutExtension_, name);
        if (endsWithDot_) {
            return name.find('.') == std::string_view::npos &&
                   GlobMatchAscii(withoutExtension_, name);
        }
        return false;
    }
    thread_local std::vector<std::uint32_t> units;
    FoldName(name, units);
    if (GlobMatch(pattern_, units)) return true;
    // "NAME.*" also matches NAME itself; "NAME." only names that have no extension.
    if (endsWithDotStar_) return GlobMatch(withoutExtension_, units);
    if (endsWithDot_) return !HasDot(units) && GlobMatch(withoutExtension_, units);
    return false;
}

}  // namespace halvory::posix
