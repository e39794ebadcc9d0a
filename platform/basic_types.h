// The window system's plain integer types, shared by both platform interfaces.
#pragma once

#include <cstdint>

namespace halvory {

using DWORD = std::uint32_t;
using BOOL = int;

}  // namespace halvory
