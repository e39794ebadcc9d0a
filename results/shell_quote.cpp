#include "results/shell_quote.h"

#include <cstdint>

namespace halvory::results {

namespace {

// Taken as themselves by bash and zsh, as an argument and as an assignment's value: no glob,
// expansion, history or comment character. "~" and "=" only where neither shell expands them:
// not first (a home folder, zsh's "=cmd"), not after ":" (in an assignment both shells expand
// "~" there, zsh "=cmd" too) and not after "=" (bash expands "~" in an argument that looks like
// an assignment).
bool Plain(unsigned char c, unsigned char previous) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '/': case '.': case '_': case '-': case '+': case ',': case ':': case '@': case '%':
        return true;
    case '=': case '~': return previous != '\0' && previous != ':' && previous != '=';
    default: return false;
    }
}

// The length of the UTF-8 sequence at `at` (shortest form, no surrogates, at most U+10FFFF),
// or 0 where the bytes there are not UTF-8.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    std::uint32_t min;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// C0 and C1 controls and DEL: a terminal acts on them, and a newline would end the command.
bool Control(std::string_view s, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(s[at]);
    if (length == 1) return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(s[at + 1]) < 0xA0;
}

}  // namespace

std::string ShellWord(std::string_view bytes) {
    if (bytes.empty()) return "''";
    bool plain = true;
    bool escapes = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8Length(bytes, i);
        if (length == 0 || Control(bytes, i, length)) {
            escapes = true;
            break;
        }
        const auto previous = static_cast<unsigned char>(i == 0 ? '\0' : bytes[i - 1]);
        if (length > 1 || !Plain(static_cast<unsigned char>(bytes[i]), previous)) plain = false;
        i += length;
    }
    if (!escapes) {
        if (plain) return std::string(bytes);
        std::string word = "'";
        for (char c : bytes) word += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
        return word + "'";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string word = "$'";
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = Utf8Length(bytes, i);
        if (length == 0 || Control(bytes, i, length)) {
            // Each byte of a control character too, so that a C1 control stays its two bytes.
            for (std::size_t end = i + (length == 0 ? 1 : length); i < end; ++i) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                word += "\\x";
                word += kHex[b >> 4];
                word += kHex[b & 0xF];
            }
            continue;
        }
        if (bytes[i] == '\\' || bytes[i] == '\'') word += '\\';
        word.append(bytes, i, length);
        i += length;
    }
    return word + "'";
}

}  // namespace halvory::results
