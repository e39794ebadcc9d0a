// Unicode's simple case folding (the C and S rows of CaseFolding.txt): every code point to the
// one that stands for its case class. No other mapping is mixed in, so a character that only
// folds to several (U+0130, I with a dot above, to "i" and a combining dot) stays itself.
#pragma once

#include <cstdint>

namespace halvory::posix {

// A code point beyond Unicode's range folds to itself.
std::uint32_t SimpleCaseFold(std::uint32_t codePoint);

}  // namespace halvory::posix
