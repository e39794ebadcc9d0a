// Names between UTF-16 and UTF-8, as the Windows file search converts every name and path: a
// surrogate without its other half, which Windows allows in a name, goes both ways unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wide_names.h"

namespace halvory::testing {
namespace {

struct Spelling {
    std::wstring wide;
    std::string utf8;
};

void PrintTo(const Spelling& row, std::ostream* out) {
    for (wchar_t unit : row.wide) *out << std::hex << static_cast<unsigned>(unit) << ' ';
}

class BothWays : public ::testing::TestWithParam<Spelling> {};

TEST_P(BothWays, EachSpellingGivesTheOther) {
    std::string utf8;
    win32::Utf8FromWide(GetParam().wide, utf8);
    EXPECT_EQ(utf8, GetParam().utf8);
    std::wstring wide;
    ASSERT_TRUE(win32::WideFromUtf8(GetParam().utf8, wide));
    EXPECT_EQ(wide, GetParam().wide);
    // The window's and the shell's conversion of a listed line gives what the search gave.
    EXPECT_EQ(win32::Wide(GetParam().utf8), GetParam().wide);
    EXPECT_EQ(win32::Utf8(GetParam().wide), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BothWays,
    ::testing::Values(Spelling{L"", ""}, Spelling{L"plain.txt", "plain.txt"},
                      Spelling{L"\x00E9t\x00E9", "\xC3\xA9t\xC3\xA9"},
                      Spelling{L"\x65E5\x672C", "\xE6\x97\xA5\xE6\x9C\xAC"},
                      Spelling{L"\x007F\x0080\x07FF\x0800\xFFFF",
                               "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
                      // A pair is one character of four bytes.
                      Spelling{L"\xD83D\xDE00.txt", "\xF0\x9F\x98\x80.txt"},
                      Spelling{L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
                      // Halves alone, or in the wrong order, keep their own three bytes.
                      Spelling{L"half\xD800", "half\xED\xA0\x80"},
                      Spelling{L"\xDC00x", "\xED\xB0\x80x"},
                      Spelling{L"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
                      Spelling{L"\xD83D\xD83D\xDE00", "\xED\xA0\xBD\xF0\x9F\x98\x80"}));

TEST(WideNames, EveryUnitAloneComesBackUnchanged) {
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
        const std::wstring wide(1, static_cast<wchar_t>(unit));
        std::string utf8;
        win32::Utf8FromWide(wide, utf8);
        std::wstring back;
        ASSERT_TRUE(win32::WideFromUtf8(utf8, back)) << std::hex << unit;
        ASSERT_EQ(back, wide) << std::hex << unit;
    }
}

TEST(WideNames, TextThatIsNotUtf8IsRefused) {
    for (const std::string text : {"\xFF", "a\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF",
                                   "\xE6\x97", "\xE6\x97x", "\xF0\x8F\xBF\xBF",
                                   "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"}) {
        std::wstring wide;
        EXPECT_FALSE(win32::WideFromUtf8(text, wide)) << ::testing::PrintToString(text);
    }
}

// Text the window shows that is not the program's own (no name of the search gives it): each
// stray byte is one replacement character, and the rest stays.
TEST(WideNames, ShownTextKeepsAllButItsStrayBytes) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"\xFF", L"\xFFFD"},
        {"a\x80" "b", L"a\xFFFD" L"b"},
        {"\xE6\x97x", L"\xFFFD\xFFFDx"},
        {"\xC0\xAF\xE6\x97\xA5", L"\xFFFD\xFFFD\x65E5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::Wide(c.utf8), c.wide) << ::testing::PrintToString(c.utf8);
    }
}

}  // namespace
}  // namespace halvory::testing
