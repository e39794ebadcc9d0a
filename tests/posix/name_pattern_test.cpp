// The wildcard rules of the POSIX search, on real folders: each row makes its entries, runs one
// search and compares the names that come back (in any order) with those expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/name_pattern.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/pattern_cases.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

class PatternRules : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternRules, SearchReturnsExactlyTheMatchingEntries) {
    const PatternCase& row = GetParam();
    TempTree tree;
    tree.Folder("A");
    for (const std::string& file : row.files) tree.File("A/" + file);
    for (const std::string& folder : row.folders) tree.Folder("A/" + folder);
    posix::DriveTable drives;
    drives.Assign('C', tree.Root().string());
    posix::PosixFileSearch files(drives);

    const SearchResult result = SearchAll(files, "C:\\A\\" + row.pattern);
    const std::vector<std::string>& expected = *row.ExpectedOn(SearchPlatform::Posix);
    EXPECT_EQ(Sorted(result.names), Sorted(expected)) << row.label;
    if (expected.empty()) {
        EXPECT_EQ(result.openError, ERROR_FILE_NOT_FOUND);
    }
}

INSTANTIATE_TEST_SUITE_P(Wildcards, PatternRules, ::testing::ValuesIn(PatternCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return "Row" + std::to_string(info.index);
                         });

std::string Utf8(std::uint32_t codePoint) {
    std::string text;
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | codePoint >> 18);
        text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// Every code point folds exactly as the C and S rows of Unicode's own table say, and every
// other one (F and T rows included) to itself; Debian's unicode-data holds the table.
TEST(CaseFolding, EveryCodePointFoldsAsCaseFoldingTxtSays) {
    std::ifstream source("/usr/share/unicode/CaseFolding.txt");
    ASSERT_TRUE(source) << "CaseFolding.txt is missing: install Debian's unicode-data";
    std::map<std::uint32_t, std::uint32_t> simple;
    for (std::string line; std::getline(source, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string code, status, mapping;
        if (!std::getline(fields, code, ';') || !std::getline(fields, status, ';') ||
            !std::getline(fields, mapping, ';')) {
            continue;
        }
        if (status == " C" || status == " S") {
            simple[std::stoul(code, nullptr, 16)] = std::stoul(mapping, nullptr, 16);
        }
    }
    ASSERT_GT(simple.size(), 1400u);

    std::vector<std::uint32_t> units;
    size_t wrong = 0;
    for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;  // not in UTF-8
        const auto row = simple.find(codePoint);
        const std::uint32_t expected = row == simple.end() ? codePoint : row->second;
        posix::FoldName(Utf8(codePoint), units);
        if (units != std::vector<std::uint32_t>{expected} && ++wrong <= 20) {
            ADD_FAILURE() << std::hex << "U+" << codePoint << " folds to U+"
                          << (units.empty() ? 0 : units[0]) << ", expected U+" << expected;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

struct FoldCase {
    const char* pattern;
    const char* name;
    bool matches;
};

void PrintTo(const FoldCase& row, std::ostream* out) {
    *out << row.pattern << " against " << row.name;
}

class FoldedMatch : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldedMatch, MatchesOnlyWhatSimpleFoldingJoins) {
    const FoldCase& row = GetParam();
    EXPECT_EQ(posix::NamePattern(row.pattern).Matches(row.name), row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, FoldedMatch,
    ::testing::Values(
        // U+0130 folds only fully (to "i" and a combining dot), so it is a class of its own.
        FoldCase{"i.txt", "I.txt", true}, FoldCase{"i.txt", "\xC4\xB0.txt", false},
        FoldCase{"I.TXT", "\xC4\xB0.txt", false}, FoldCase{"\xC4\xB0.TXT", "\xC4\xB0.txt", true},
        FoldCase{"\xC4\xB0.txt", "i.txt", false}, FoldCase{"\xC4\xB0*", "I.txt", false},
        FoldCase{"?.txt", "\xC4\xB0.txt", true},
        // Dotless i (U+0131) has only a Turkic row.
        FoldCase{"\xC4\xB1.txt", "I.txt", false}, FoldCase{"i.txt", "\xC4\xB1.txt", false},
        // S rows: capital sharp s to sharp s, Greek capital alpha with psili and
        // prosgegrammeni to its small letter.
        FoldCase{"\xC3\x9F.txt", "\xE1\xBA\x9E.TXT", true},
        FoldCase{"ss.txt", "\xC3\x9F.txt", false},
        FoldCase{"\xE1\xBE\x80", "\xE1\xBE\x88", true},
        // Kelvin sign and Cherokee, whose folds lead to upper case.
        FoldCase{"k", "\xE2\x84\xAA", true},
        FoldCase{"\xE1\x8F\xB0", "\xE1\x8F\xB8", true}));

// The shapes answered from a name's bytes ("*SUFFIX", "PREFIX*", a literal) where a character
// that is not ASCII stands at the fixed end, may fold to an ASCII one, or the name is shorter.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FoldedMatch,
    ::testing::Values(
        FoldCase{"*.txt", "a.TXT", true}, FoldCase{"*.txt", ".txt", true},
        FoldCase{"*.txt", "txt", false}, FoldCase{"*.txt", "a.txt.gz", false},
        FoldCase{"*k", "x\xE2\x84\xAA", true}, FoldCase{"*.txt", "\xC3\xA9.txt", true},
        FoldCase{"*.txt", "a.tx\xC3", false}, FoldCase{"*xt", "\xE2\x84\xAA", false},
        FoldCase{"read*", "README.md", true}, FoldCase{"read*", "rea", false},
        FoldCase{"k*", "\xE2\x84\xAA" "elvin", true}, FoldCase{"kelvin", "\xE2\x84\xAA" "elvin", true},
        FoldCase{"kelvin", "Kelvin", true}, FoldCase{"kelvin", "kelvins", false},
        FoldCase{"kelvin", "kelvi", false}, FoldCase{"kelvin", "kelvi\xC3\xB1", false},
        // Ending in "." or ".*": the extension rules, not a shape's.
        FoldCase{"readme.*", "README", true}, FoldCase{"readme.", "readme", true},
        FoldCase{"*.", "a.b", false}, FoldCase{"*.", "ab", true}));

// Whatever the shape, the fast path gives the general match's answer.
TEST_P(FoldedMatch, FastPathAgreesWithTheGeneralMatch) {
    const FoldCase& row = GetParam();
    const posix::NamePattern pattern(row.pattern);
    EXPECT_EQ(pattern.Matches(row.name), pattern.MatchesByGlob(row.name));
    // As a name in its record is asked: bytes of other fields before it.
    std::string record(8, '\xFF');
    record.append(row.name);
    EXPECT_EQ(pattern.MatchesWithRoomBefore(std::string_view(record).substr(8)),
              pattern.MatchesByGlob(row.name));
}

}  // namespace
}  // namespace halvory::testing
