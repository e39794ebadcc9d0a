// Whether the tests run under Wine rather than on Windows itself, for the few cases where
// Wine's kernel32 answers differently.
#pragma once

namespace halvory::testing {

bool RunningUnderWine();

}  // namespace halvory::testing
