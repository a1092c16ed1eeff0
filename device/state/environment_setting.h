// A number the caller may set in the environment for a slow unit or a
// special reader: read at each use, so a program may set it before any
// call.
#pragma once

#include <cstdint>

namespace device {

// The decimal value of the variable `name` when it is set to a whole
// number from 1 to `largest`; otherwise (unset, empty, signed, not a
// number, 0 or too large) `fallback`.
std::uint64_t NumberSetting(const char* name, std::uint64_t fallback, std::uint64_t largest);

}  // namespace device
