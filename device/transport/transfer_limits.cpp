// Transfer time limits (see transfer_limits.h).
#include "transport/transfer_limits.h"

#include <cerrno>
#include <cstdlib>

namespace device {

std::uint32_t BaseTransferLimitMilliseconds() {
  const char* text = std::getenv(kTransferLimitVariable);
  if (text == nullptr || text[0] < '0' || text[0] > '9') return kDefaultTransferLimitMilliseconds;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value == 0 || value > kLargestTransferLimitMilliseconds) {
    return kDefaultTransferLimitMilliseconds;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t TransferLimitMilliseconds(std::uint32_t count) {
  // At most 600000 + 2^32 / 512 (8.4 million): no overflow.
  return BaseTransferLimitMilliseconds() + count / kBytesPerExtraMillisecond;
}

}  // namespace device
