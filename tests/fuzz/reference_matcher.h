// The wildcard rules of name patterns written out as plainly as they are stated, for the
// matcher's fuzz target to hold the real matcher against: a recursive match over code points.
#pragma once

#include <string_view>

namespace halvory::fuzz {

// "*" any run of characters, "?" exactly one, everything else itself after simple case
// folding; a character is a code point of valid UTF-8, or one byte that is not part of any.
// "*" and "*.*" match every name, "NAME.*" also NAME itself, and "NAME." names without a dot.
bool ReferenceMatches(std::string_view pattern, std::string_view name);

}  // namespace halvory::fuzz
