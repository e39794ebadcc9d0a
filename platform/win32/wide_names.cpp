/*
 * Converts text both ways between UTF-16 units and UTF-8 bytes, with a lone surrogate carried as
 * three bytes. DecodeOne reads one sequence and returns its length, and the two decoding loops
 * differ in what they do with a 0: WideFromUtf8 gives up, while Wide puts in U+FFFD and goes on.
 * Encoding has no failing input.
 */
#include "platform/win32/wide_names.h"

#include <cstdint>

namespace halvory::win32 {

namespace {

static_assert(sizeof(wchar_t) == 2, "the wide kernel32 functions take UTF-16 units");

bool IsHigh(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void Utf8FromWide(std::wstring_view wide, std::string& utf8) {
    utf8.clear();
    // Three bytes per unit is the most needed, as a pair's four bytes cover two units.
    utf8.reserve(wide.size() * 3);
    for (size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t value = static_cast<std::uint16_t>(wide[i]);
        // The bound is tested before the next unit is read. D83D DE00 joins as 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (IsHigh(value) && i + 1 < wide.size() && IsLow(static_cast<std::uint16_t>(wide[i + 1]))) {
            value = 0x10000 + ((value - 0xD800) << 10) +
                    (static_cast<std::uint16_t>(wide[++i]) - 0xDC00);
        }
        if (value < 0x80) {
            utf8 += static_cast<char>(value);
        } else if (value < 0x800) {
            utf8 += static_cast<char>(0xC0 | value >> 6);
            utf8 += static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {  // a lone surrogate too
            utf8 += static_cast<char>(0xE0 | value >> 12);
            utf8 += static_cast<char>(0x80 | (value >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | value >> 18);
            utf8 += static_cast<char>(0x80 | (value >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (value >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
}

namespace {

// Decodes the sequence at i into wide; 0 where the bytes there are neither UTF-8 nor a
// surrogate's three bytes (a stray byte, a cut sequence, an overlong form).
size_t DecodeOne(std::string_view utf8, size_t i, std::wstring& wide) {
    const auto byte = [&](size_t k) { return static_cast<std::uint8_t>(utf8[k]); };
    const std::uint8_t first = byte(i);
    // 0x80 to 0xBF only continue a sequence, C0 and C1 could only begin overlong forms, and F5
    // upwards would pass U+10FFFF.
    const size_t length = first < 0x80                  ? 1
                          : first >= 0xC2 && first < 0xE0 ? 2
                          : first >= 0xE0 && first < 0xF0 ? 3
                          : first >= 0xF0 && first < 0xF5 ? 4
                                                          : 0;
    if (length == 0 || utf8.size() - i < length) return 0;
    // The mask keeps the first byte's value bits: for E2 82 AC it is 0x0F, and the value grows
    // from 2 to 0x82 to 0x20AC.
    std::uint32_t value = length == 1 ? first : first & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    // No overlong forms, nothing past U+10FFFF; a surrogate's three bytes stand for it.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The first byte can't rule these out: E0 80 80 gives 0, and F4 90 80 80 gives 0x110000.
    if (value < kLeast[length] || value > 0x10FFFF) return 0;
    // Units are appended only after every check, so a return of 0 leaves wide as it was.
    if (value >= 0x10000) {
        wide += static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
        wide += static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
        wide += static_cast<wchar_t>(value);
    }
    return length;
}

}  // namespace

bool WideFromUtf8(std::string_view utf8, std::wstring& wide) {
    wide.clear();
    wide.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = DecodeOne(utf8, i, wide);
        // On failure wide still holds what was decoded before the bad sequence.
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::wstring Wide(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = DecodeOne(utf8, i, wide);
        if (length == 0) wide += L'\xFFFD';
        // Skipping a single byte lets decoding resume inside a broken sequence: E2 82 41 becomes
        // two U+FFFD and then "A".
        i += length == 0 ? 1 : length;
    }
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    std::string utf8;
    Utf8FromWide(wide, utf8);
    return utf8;
}

}  // namespace halvory::win32
