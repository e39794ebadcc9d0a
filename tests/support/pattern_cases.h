// The wildcard rules as one table of rows, each with what the search returns on each platform
// where the platforms differ, for the tests of every platform's file search.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace halvory::testing {

enum class SearchPlatform { Posix, Windows, Wine };

struct PatternCase {
    const char* label;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string pattern;
    // What the search returns, in any order; the overrides below where a platform differs.
    std::vector<std::string> expected;
    std::optional<std::vector<std::string>> onPosix = std::nullopt;
    std::optional<std::vector<std::string>> onWindows = std::nullopt;
    // Where Wine's kernel32 differs from Windows'.
    std::optional<std::vector<std::string>> onWine = std::nullopt;
    // Names only a POSIX file system can hold (bytes that are not UTF-8).
    bool posixOnly = false;

    // nullptr where the row's names cannot exist on the platform.
    const std::vector<std::string>* ExpectedOn(SearchPlatform platform) const;
};

const std::vector<PatternCase>& PatternCases();

void PrintTo(const PatternCase& row, std::ostream* out);

}  // namespace halvory::testing
