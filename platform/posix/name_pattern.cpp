#include "platform/posix/name_pattern.h"

#include <utf8proc.h>

namespace halvory::posix {

namespace {

constexpr std::uint32_t kStar = 0xFFFFFFFEu;
constexpr std::uint32_t kQuestion = 0xFFFFFFFDu;
constexpr std::uint32_t kDot = '.';
// Bytes outside valid UTF-8 fold to units above every code point.
constexpr std::uint32_t kRawByte = 0x80000000u;

std::uint32_t FoldCodePoint(utf8proc_int32_t codePoint) {
    if (codePoint < 0x80) {
        return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + ('a' - 'A') : codePoint;
    }
    // A fold to one code point is the simple folding; where the full folding expands (ß, ŉ),
    // the lower-case mapping is the simple one.
    utf8proc_int32_t folded[4];
    utf8proc_int32_t boundary = 0;
    const utf8proc_ssize_t length =
        utf8proc_decompose_char(codePoint, folded, 4, UTF8PROC_CASEFOLD, &boundary);
    if (length == 1) return static_cast<std::uint32_t>(folded[0]);
    return static_cast<std::uint32_t>(utf8proc_tolower(codePoint));
}

// Glob match with single-star backtracking: linear for the usual patterns.
bool GlobMatch(const std::vector<std::uint32_t>& pattern, const std::vector<std::uint32_t>& name) {
    size_t p = 0, n = 0;
    size_t starP = SIZE_MAX, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == kStar) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == kQuestion || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kStar) ++p;
    return p == pattern.size();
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
            units.push_back(FoldCodePoint(codePoint));
            i += static_cast<size_t>(length);
        }
    }
}

NamePattern::NamePattern(std::string_view pattern) {
    FoldName(pattern, pattern_);
    for (std::uint32_t& unit : pattern_) {
        if (unit == '*') unit = kStar;
        else if (unit == '?') unit = kQuestion;
    }
    matchesEverything_ = pattern == "*" || pattern == "*.*";
    const size_t size = pattern_.size();
    if (size >= 2 && pattern_[size - 2] == kDot && pattern_[size - 1] == kStar) {
        endsWithDotStar_ = true;
        withoutExtension_.assign(pattern_.begin(), pattern_.end() - 2);
    } else if (size >= 1 && pattern_[size - 1] == kDot) {
        endsWithDot_ = true;
        withoutExtension_.assign(pattern_.begin(), pattern_.end() - 1);
    }
}

bool NamePattern::Matches(std::string_view name) const {
    if (matchesEverything_) return true;
    thread_local std::vector<std::uint32_t> units;
    FoldName(name, units);
    if (GlobMatch(pattern_, units)) return true;
    // "NAME.*" also matches NAME itself; "NAME." only names that have no extension.
    if (endsWithDotStar_) return GlobMatch(withoutExtension_, units);
    if (endsWithDot_) return !HasDot(units) && GlobMatch(withoutExtension_, units);
    return false;
}

}  // namespace halvory::posix
