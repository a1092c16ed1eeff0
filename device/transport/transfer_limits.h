// How long one transfer with the unit may take before the library gives it
// up and fails the call, as a failed transfer would fail it.
//
// Every transfer may take the base limit, plus 2 ms for every KiB it is to
// move (a floor of 0.5 MiB/s, well below what the unit's USB link carries),
// so a whole picture's data gets longer in proportion to its size: 5 s
// for a status reply, about 9 s for 2 MB of picture data. A unit that is
// slow to answer gets a longer base limit from the environment variable
// VELMORA_TRANSFER_TIMEOUT_MS (milliseconds, 1 to 600000; anything else
// means the default of 5000). It is read at each transfer, so a program
// may set it before any call.
//
// The longest call this bounds: a picture call makes at most 1 + 2 x (1 +
// 10) + 20 status reads, 3 commands and 5 data reads; with the default
// limit a unit that stops answering at any of them costs at most one
// limit, after which the call returns 0.
#pragma once

#include <cstdint>

namespace device {

constexpr char kTransferLimitVariable[] = "VELMORA_TRANSFER_TIMEOUT_MS";
constexpr std::uint32_t kDefaultTransferLimitMilliseconds = 5000;
constexpr std::uint32_t kLargestTransferLimitMilliseconds = 600000;
constexpr std::uint32_t kBytesPerExtraMillisecond = 512;  // 2 ms a KiB

// The base limit: the environment's setting, or the default.
std::uint32_t BaseTransferLimitMilliseconds();

// The limit of a transfer of count bytes.
std::uint32_t TransferLimitMilliseconds(std::uint32_t count);

}  // namespace device
