// Client side of the still-image stand-in (see stillimage_client_posix.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace posix {

FileHandle OpenStillImageName(const char* name);
TransferResult ReadStillImageName(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                                  std::uint32_t limitMilliseconds);
TransferResult WriteStillImageName(FileHandle file, const void* data, std::uint32_t count,
                                   std::uint32_t* done, std::uint32_t limitMilliseconds);
bool CloseStillImageName(FileHandle file);

}  // namespace posix
}  // namespace platform
