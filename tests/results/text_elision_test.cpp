#include "results/text_elision.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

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
        {"a name wider than the row loses its middle, its start and extension stay",
         R"(C:\alpha\a-very-long-name.txt)", 16, R"(C:\…\a-v…ame.txt)"},
        {"a name with no extension keeps its start and its end",
         R"(C:\alpha\a-very-long-name)", 12, R"(C:\…\a-v…ame)"},
        {"a name whose only full stop starts it has no extension",
         R"(C:\alpha\.a-very-long-name)", 12, R"(C:\…\.a-…ame)"},
        {"even all of the name but its extension", R"(C:\alpha\a-very-long-name.txt)", 10,
         R"(C:\…\….txt)"},
        {"all of it can go", R"(C:\alpha\beta\name.txt)", 13, R"(C:\…\name.txt)"},
        {"a file in the drive root keeps its drive", R"(C:\a-long-name.txt)", 11,
         R"(C:\a-…e.txt)"},
        {"a folder's own entry keeps its dot", R"(C:\alpha\beta\gamma\.)", 12,
         R"(C:\alp…mma\.)"},
        // Characters are cut whole, never inside a UTF-8 sequence.
        {"letters of several bytes", "C:\\\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\\x", 10,
         "C:\\\xC3\xA4\xC3\xB6\xE2\x80\xA6\xC3\xB6\xC3\xBC\\x"},
    };
    for (const ElisionCase& c : cases) {
        const std::string shown = results::ElidedRow(c.text, c.width, Characters);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_LE(Characters(shown), c.width) << c.name;
    }
}

// A list squeezed to nothing gives a width below zero, and a text may measure nothing at all.
TEST(TextElision, AWidthBelowZeroKeepsNoneOfTheFolderPartNorOfTheName) {
    const std::string line = R"(C:\alpha\beta\name.txt)";
    const std::string ellipsis(results::kEllipsis);
    EXPECT_EQ(results::ElidedRow(line, -20, Characters), "C:\\" + ellipsis + "\\" + ellipsis + ".txt");
    EXPECT_EQ(results::ElidedRow(line, -1, [](std::string_view) { return 0; }),
              "C:\\" + ellipsis + "\\" + ellipsis + ".txt");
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

// The text with the most characters of its span [begin, end) kept that fit, found by trying
// each count; with none kept where none fits.
std::string MostOfSpanThatFits(const std::string& text, std::size_t begin, std::size_t end,
                               int width, const results::MeasureText& measure) {
    if (measure(text) <= width) return text;
    std::vector<std::size_t> starts;
    for (std::size_t i = begin; i < end; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(end);
    const std::size_t characters = starts.size() - 1;
    std::string best = text.substr(0, begin) + std::string(results::kEllipsis) + text.substr(end);
    for (std::size_t kept = 1; kept < characters; ++kept) {
        const std::size_t front = (kept + 1) / 2, back = kept - front;
        const std::string candidate = text.substr(0, starts[front]) +
                                      std::string(results::kEllipsis) +
                                      text.substr(starts[characters - back]);
        if (measure(candidate) <= width) best = candidate;
    }
    return best;
}

// What the elision's search must find: the row with the most characters of its folder part
// kept that fit; where even none of it leaves the row too wide, the most of its name's stem.
std::string MostThatFits(const std::string& text, int width, const results::MeasureText& measure) {
    const std::string folders = MostOfSpanThatFits(text, 3, text.rfind('\\'), width, measure);
    if (measure(folders) <= width) return folders;
    const std::size_t name = folders.rfind('\\') + 1;
    const std::size_t dot = folders.rfind('.');
    const std::size_t stemEnd = dot != std::string::npos && dot > name ? dot : folders.size();
    return MostOfSpanThatFits(folders, name, stemEnd, width, measure);
}

TEST(TextElision, KeepsTheMostOfTheFolderPartThatFitsInAProportionalFont) {
    const char* const lines[] = {
        R"(C:\mmmmmmmmmmmmmmmmmmmmiiiiiiiiiiiiiiiiiiii\name.txt)",
        R"(C:\iiiiiiiiiiiiiiiiiiiimmmmmmmmmmmmmmmmmmmm\name.txt)",
        R"(C:\lilwmimwlmimiwmlilmwimlwmilwmiw\wmiwlmi\a.b)",
    };
    for (const char* line : lines) {
        const std::string text = line;
        for (int width = 0; width <= Proportional(text) + 1; ++width) {
            EXPECT_EQ(results::ElidedRow(text, width, Proportional),
                      MostThatFits(text, width, Proportional))
                << line << " at " << width;
        }
    }
}

// The search starts from a guess and widens from it: rows and fonts drawn at random (a fixed
// seed) put the guess on either side of the answer, far from it and at either end.
TEST(TextElision, FindsTheMostThatFitsWhereverTheGuessLands) {
    std::mt19937 random(7);
    const char* const letters[] = {"a", "i", "m", "w", "l", ".", "_", "W", "\xC3\xA4", "\xE2\x82\xAC"};
    for (int round = 0; round < 300; ++round) {
        int widths[256];
        for (int& width : widths) width = 1 + static_cast<int>(random() % 7);
        const results::MeasureText measure = [&widths](std::string_view text) {
            int width = 0;
            for (const char c : text) {
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                    width += widths[static_cast<unsigned char>(c)];
                }
            }
            return width;
        };
        std::string line = "C:\\";
        const auto word = [&](unsigned most) {
            for (unsigned i = 0, n = 1 + random() % most; i < n; ++i) {
                line += letters[random() % std::size(letters)];
            }
        };
        for (unsigned folder = 0, folders = 1 + random() % 6; folder < folders; ++folder) {
            word(15);
            line += '\\';
        }
        word(10);
        for (int width = 0; width <= measure(line) + 1; ++width) {
            ASSERT_EQ(results::ElidedRow(line, width, measure), MostThatFits(line, width, measure))
                << line << " at " << width;
        }
    }
}

// The places a layout of the whole text would give, for a measure that adds up its
// characters' widths.
results::PlaceCharacters PlacesOf(const results::MeasureText& measure) {
    return [measure](std::string_view text, std::span<const std::size_t> offsets,
                     std::span<int> x) {
        for (std::size_t i = 0; i < offsets.size(); ++i) x[i] = measure(text.substr(0, offsets[i]));
        return true;
    };
}

// A toolkit that can place the characters measures an elided row at most three times (whole,
// the ellipsis and the row chosen) and finds the row a search by measures alone finds. A row
// its places show to be far too wide is not measured whole.
TEST(TextElision, CharactersPlacedFindTheSameRowWithFewMeasures) {
    const char* const lines[] = {
        R"(C:\mmmmmmmmmmmmmmmmmmmmiiiiiiiiiiiiiiiiiiii\name.txt)",
        R"(C:\lilwmimwlmimiwmlilmwimlwmilwmiw\wmiwlmi\a.b)",
        "C:\\\xC3\xA4m\xE2\x82\xACiw\xC3\xA4\xC3\xA4mmw\\\xC3\xA4.txt",
    };
    for (const char* line : lines) {
        const std::string text = line;
        const int whole = Proportional(text);
        int measures = 0;
        bool measuredWhole = false;
        const results::MeasureText counted = [&](std::string_view part) {
            ++measures;
            measuredWhole = measuredWhole || part == text;
            return Proportional(part);
        };
        for (int width = -1; width <= whole + 1; ++width) {
            measures = 0;
            measuredWhole = false;
            EXPECT_EQ(results::ElidedRow(text, width, counted, PlacesOf(Proportional)),
                      MostThatFits(text, width, Proportional))
                << line << " at " << width;
            // The name's own elision, for a row too narrow for it, measures a few times more.
            const std::string foldersGone =
                text.substr(0, 3) + std::string(results::kEllipsis) + text.substr(text.rfind('\\'));
            EXPECT_LE(measures, Proportional(foldersGone) <= width ? 3 : 6)
                << line << " at " << width;
            if (width < whole * 7 / 8 - 2) {
                EXPECT_FALSE(measuredWhole) << line << " at " << width;
            }
        }
    }
}

// Where the ellipsis and the characters beside it kern, the row chosen from the places still
// fits: one wider than its places say is searched again below; one narrower keeps at least
// what fits in the width less the kerning. Where the toolkit cannot place the characters, the
// search goes by measures alone.
TEST(TextElision, ARowChosenFromPlacesFitsWhereTheEllipsisKerns) {
    const std::string ellipsis(results::kEllipsis);
    const auto kerned = [&ellipsis](int kern) {
        return [&ellipsis, kern](std::string_view text) {
            int width = Proportional(text);
            for (std::size_t at = text.find(ellipsis); at != std::string_view::npos;
                 at = text.find(ellipsis, at + 1)) {
                if (at > 0 && text[at - 1] == 'm') width += kern;
            }
            return width;
        };
    };
    const results::PlaceCharacters unplaced = [](std::string_view, std::span<const std::size_t>,
                                                 std::span<int>) { return false; };
    const std::string line = R"(C:\mmmmmmmmmmmmmmmmmmmmiiiiiiiiiiiiiiiiiiii\name.txt)";
    for (const int kern : {-3, 3}) {
        const results::MeasureText measure = kerned(kern);
        for (int width = 10; width <= measure(line) + 1; ++width) {
            const std::string best = MostThatFits(line, width, measure);
            const std::string shown =
                results::ElidedRow(line, width, measure, PlacesOf(Proportional));
            EXPECT_TRUE(measure(shown) <= width || shown == MostThatFits(line, -1, measure))
                << kern << " at " << width << ": " << shown;
            if (kern > 0) {
                EXPECT_EQ(shown, best) << kern << " at " << width;
            } else {
                EXPECT_GE(Characters(shown), Characters(MostThatFits(line, width + kern, measure)))
                    << kern << " at " << width;
            }
            EXPECT_EQ(results::ElidedRow(line, width, measure, unplaced), best)
                << kern << " at " << width;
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
        {"a last folder too wide loses its middle", R"(Searching C:\alpha\a-long-folder\)", 22,
         R"(Searching C:\…\a-l…er\)"},
        {"any other line loses its middle", "abcdefghij", 5, "ab…ij"},
    };
    for (const ElisionCase& c : cases) {
        EXPECT_EQ(ShownStripLine(c.text, c.width, Characters), c.shown) << c.name;
        EXPECT_EQ(ShownStripLine(c.text, c.width, Characters, PlacesOf(Characters)), c.shown)
            << c.name << ", its characters placed";
    }
}

}  // namespace
}  // namespace halvory
