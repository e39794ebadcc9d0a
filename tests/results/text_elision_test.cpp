#include "results/text_elision.h"

#include <gtest/gtest.h>

#include "window/strip_text.h"

namespace halvory {
namespace {

// One unit a character, as a fixed-pitch font would measure.
int Characters(std::string_view text) {
    int count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

struct ElisionCase {
    const char* name;
    const char* text;
    int width;
    const char* shown;
};

TEST(TextElision, ARowKeepsItsDriveAndItsName) {
    const ElisionCase cases[] = {
        {"a row that fits stays whole", R"(C:\a\b\name.txt)", 15, R"(C:\a\b\name.txt)"},
        {"the folder part's middle goes", R"(C:\alpha\beta\gamma\name.txt)", 20,
         R"(C:\alph…mma\name.txt)"},
        {"one character too wide", R"(C:\abcdef\n.t)", 12, R"(C:\ab…ef\n.t)"},
        {"the folder part keeps what fits", R"(C:\alpha\beta\name.txt)", 14, R"(C:\a…\name.txt)"},
        {"a name wider than the row stays whole, to be cut at the edge",
         R"(C:\alpha\a-very-long-name.txt)", 10, R"(C:\…\a-very-long-name.txt)"},
        {"all of it can go", R"(C:\alpha\beta\name.txt)", 13, R"(C:\…\name.txt)"},
        {"a file in the drive root has no folder part to lose", R"(C:\a-long-name.txt)", 5,
         R"(C:\a-long-name.txt)"},
        {"a folder's own entry keeps its dot", R"(C:\alpha\beta\gamma\.)", 12,
         R"(C:\alp…mma\.)"},
        // Characters are cut whole, never inside a UTF-8 sequence.
        {"letters of several bytes", "C:\\\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\\x", 10,
         "C:\\\xC3\xA4\xC3\xB6\xE2\x80\xA6\xC3\xB6\xC3\xBC\\x"},
    };
    for (const ElisionCase& c : cases) {
        const std::string shown = results::ElidedRow(c.text, c.width, Characters);
        EXPECT_EQ(shown, c.shown) << c.name;
        if (shown != c.text && Characters(shown) > c.width) {
            EXPECT_EQ(shown.find("…"), 3u) << c.name << ": only the folder part went";
        }
    }
}

TEST(TextElision, ShownRowsAreAsWideAsTheWidthAllowsAndNoWider) {
    const std::string line = R"(C:\one\two\three\four\five\six\seven\eight\nine\ten.txt)";
    for (int width = 14; width <= 60; ++width) {
        const std::string shown = results::ElidedRow(line, width, Characters);
        EXPECT_LE(Characters(shown), width) << width;
        EXPECT_GE(Characters(shown), std::min<int>(width - 1, Characters(line))) << width;
        EXPECT_TRUE(shown.starts_with("C:\\")) << width;
        EXPECT_TRUE(shown.ends_with("\\ten.txt")) << width;
    }
}

// A proportional font: narrow and wide letters, so that the span's average character is a poor
// guess of where the answer lies.
int Proportional(std::string_view text) {
    int width = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        width += c == 'i' || c == 'l' || c == '.' ? 1 : c == 'm' || c == 'w' ? 5 : 2;
    }
    return width;
}

TEST(TextElision, KeepsTheMostOfTheFolderPartThatFitsInAProportionalFont) {
    const char* const lines[] = {
        R"(C:\mmmmmmmmmmmmmmmmmmmmiiiiiiiiiiiiiiiiiiii\name.txt)",
        R"(C:\iiiiiiiiiiiiiiiiiiiimmmmmmmmmmmmmmmmmmmm\name.txt)",
        R"(C:\lilwmimwlmimiwmlilmwimlwmilwmiw\wmiwlmi\a.b)",
    };
    for (const char* line : lines) {
        const std::string text = line;
        const std::size_t name = text.rfind('\\');
        for (int width = 0; width <= Proportional(text) + 1; ++width) {
            // The most characters kept that fit, found by trying each count.
            std::string best = "C:\\" + std::string(results::kEllipsis) + text.substr(name);
            for (std::size_t kept = 1; kept < name - 3; ++kept) {
                const std::size_t front = (kept + 1) / 2, back = kept - front;
                const std::string candidate = text.substr(0, 3 + front) +
                                              std::string(results::kEllipsis) +
                                              text.substr(name - back);
                if (Proportional(candidate) <= width) best = candidate;
            }
            const std::string expected = Proportional(text) <= width ? text : best;
            EXPECT_EQ(results::ElidedRow(text, width, Proportional), expected)
                << line << " at " << width;
        }
    }
}

TEST(TextElision, AStripLineKeepsWhatItsReaderNeeds) {
    const ElisionCase cases[] = {
        {"a summary that fits", R"(Find File(s): 6 items found matching "*.doc")", 45,
         R"(Find File(s): 6 items found matching "*.doc")"},
        {"a summary loses the middle of its pattern, never its count",
         R"(Find File(s): 6 items found matching "C:\documents\*.uxdoc")", 48,
         R"(Find File(s): 6 items found matching "C:\d…xdoc")"},
        {"even all of its pattern", R"(Find File(s): 1234 items found matching "*.uxdoc")", 30,
         R"(Find File(s): 1234 items found matching "…")"},
        {"a folder searched keeps its drive and its last folder",
         R"(Searching C:\alpha\beta\gamma\delta\)", 26, R"(Searching C:\alp…ma\delta\)"},
        {"any other line loses its middle", "abcdefghij", 5, "ab…ij"},
    };
    for (const ElisionCase& c : cases) {
        EXPECT_EQ(ShownStripLine(c.text, c.width, Characters), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace halvory
