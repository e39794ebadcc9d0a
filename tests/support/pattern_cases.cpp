#include "tests/support/pattern_cases.h"

namespace halvory::testing {

const std::vector<std::string>* PatternCase::ExpectedOn(SearchPlatform platform) const {
    switch (platform) {
        case SearchPlatform::Posix:
            return onPosix ? &*onPosix : &expected;
        case SearchPlatform::Wine:
            if (onWine) return posixOnly ? nullptr : &*onWine;
            [[fallthrough]];
        case SearchPlatform::Windows:
            if (posixOnly) return nullptr;
            return onWindows ? &*onWindows : &expected;
    }
    return nullptr;
}

const std::vector<PatternCase>& PatternCases() {
    using Names = std::vector<std::string>;
    static const std::vector<PatternCase> rows = {
        {"extension, any case, folders too", {"X.EXE", "Y.TXT"}, {"Z.EXE"}, "*.exe",
         {"X.EXE", "Z.EXE"}},
        {"star dot star is everything", {"a.txt", "Makefile"}, {"sub"}, "*.*",
         {".", "..", "a.txt", "Makefile", "sub"}},
        {"star alone is everything", {"a.txt", "Makefile"}, {"sub"}, "*",
         {".", "..", "a.txt", "Makefile", "sub"}},
        {"NAME.* also matches NAME", {"README", "readme.md", "readmes"}, {}, "readme.*",
         {"README", "readme.md"}},
        // Wine drops the final dot, as it would from a file name, and so matches everything.
        {"star dot: names without an extension", {"Makefile", "a.txt", "b.tar.gz"}, {}, "*.",
         {".", "..", "Makefile"}, std::nullopt, std::nullopt,
         Names{".", "..", "Makefile", "a.txt", "b.tar.gz"}},
        {"question mark is one character, multi-byte too", {"\xC3\xA9t\xC3\xA9", "ete", "eta.txt"},
         {}, "?t?", {"\xC3\xA9t\xC3\xA9", "ete"}},
        // Before a dot or at the end a question mark may match nothing on Windows (the DOS
        // rule), so "??.txt" also takes a one-character name; Wine's is always one character.
        {"question mark before the extension", {"\xE6\x97\xA5.txt", "ab.txt", "abc.txt"}, {},
         "??.txt", {"ab.txt"}, std::nullopt, Names{"\xE6\x97\xA5.txt", "ab.txt"},
         Names{"ab.txt"}},
        // One question mark is one code point here, one UTF-16 unit on Windows, where a
        // character beyond the Basic Multilingual Plane takes two.
        {"question mark against a character beyond 16 bits", {"\xF0\x9F\x98\x80.txt", "x.txt"},
         {}, "?.txt", {"\xF0\x9F\x98\x80.txt", "x.txt"}, std::nullopt, Names{"x.txt"}},
        {"non-ASCII case", {"R\xC3\x89SUM\xC3\x89.TXT", "resume.txt"}, {}, "r\xC3\xA9sum\xC3\xA9.*",
         {"R\xC3\x89SUM\xC3\x89.TXT"}},
        {"Cyrillic case", {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt"}, {},
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.TXT",
         {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2.txt"}},
        // Windows' upper-case table takes final sigma to sigma; Wine's search leaves it apart.
        {"Greek final sigma folds like sigma", {"\xCE\xA3\xCE\xA3.txt"}, {}, "\xCF\x82\xCF\x83.txt",
         {"\xCE\xA3\xCE\xA3.txt"}, std::nullopt, std::nullopt, Names{}},
        {"name that is not UTF-8: one byte a character", {"a\xFF" "b.txt", "ab.txt"}, {},
         "a?b.txt", {"a\xFF" "b.txt"}, std::nullopt, std::nullopt, std::nullopt, true},
        {"name that is not UTF-8 matches itself", {"\xFE\xFF.dat"}, {}, "\xFE\xFF.DAT",
         {"\xFE\xFF.dat"}, std::nullopt, std::nullopt, std::nullopt, true},
        // U+0130 has no simple fold, and no upper-case table joins it to I: a class of its own.
        {"dotted capital I is not I", {"I.txt", "\xC4\xB0.txt"}, {}, "i.txt", {"I.txt"}},
        {"dotted capital I matches itself", {"I.txt", "\xC4\xB0.txt"}, {}, "\xC4\xB0.TXT",
         {"\xC4\xB0.txt"}},
        {"no wildcard: the one name, any case", {"Notes.TXT", "notes.txt.bak"}, {}, "NOTES.txt",
         {"Notes.TXT"}},
        {"star in the middle backtracks", {"abcabd", "abcab", "abd"}, {}, "a*abd", {"abcabd"}},
        // On Windows the 8.3 short name PAGE~1.HTM matches too, on volumes that make them.
        {"three-letter extension and a longer one", {"page.html", "page.htm", "page.txt"}, {},
         "*.htm", {"page.htm"}, std::nullopt, Names{"page.htm", "page.html"}},
        {"nothing matches", {"a.txt"}, {}, "*.exe", {}},
        {"dot files are ordinary names", {".hidden.txt", "shown.txt"}, {}, "*.txt",
         {".hidden.txt", "shown.txt"}},
    };
    return rows;
}

void PrintTo(const PatternCase& row, std::ostream* out) { *out << row.label; }

}  // namespace halvory::testing
