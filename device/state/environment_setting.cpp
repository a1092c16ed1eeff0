// Numbers from the environment (see environment_setting.h).
#include "state/environment_setting.h"

#include <cerrno>
#include <cstdlib>

namespace device {

std::uint64_t NumberSetting(const char* name, std::uint64_t fallback, std::uint64_t largest) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] < '0' || text[0] > '9') return fallback;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || value == 0 || value > largest) return fallback;
  return value;
}

}  // namespace device
