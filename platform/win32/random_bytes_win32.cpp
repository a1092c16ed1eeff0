// FillRandomBytes on Windows: BCryptGenRandom with the system's preferred
// generator (bcrypt.dll, part of every Windows since Vista). Programs that
// use it link bcrypt; the kit's libraries do not.
#include "platform/random_bytes.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>

namespace platform {

bool FillRandomBytes(void* buffer, std::size_t count) {
  unsigned char* next = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ULONG part = count > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(count);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, next, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    next += part;
    count -= part;
  }
  return true;
}

}  // namespace platform
