// Unpredictable bytes from the operating system's own generator, for the
// secrets of a service: access tokens and the names of private files.
// getrandom on Linux, BCryptGenRandom (the system's preferred generator) on
// Windows. Never a seeded pseudo-random sequence.
#pragma once

#include <cstddef>

namespace platform {

// Fills count bytes at buffer; false (and the bytes not to be used) when the
// generator cannot deliver them.
bool FillRandomBytes(void* buffer, std::size_t count);

}  // namespace platform
