// Transfer time limits (see transfer_limits.h).
#include "transport/transfer_limits.h"

#include "state/environment_setting.h"

namespace device {

std::uint32_t BaseTransferLimitMilliseconds() {
  return static_cast<std::uint32_t>(NumberSetting(kTransferLimitVariable, kDefaultTransferLimitMilliseconds,
                                                  kLargestTransferLimitMilliseconds));
}

std::uint32_t TransferLimitMilliseconds(std::uint32_t count) {
  // At most 600000 + 2^32 / 512 (8.4 million): no overflow.
  return BaseTransferLimitMilliseconds() + count / kBytesPerExtraMillisecond;
}

}  // namespace device
