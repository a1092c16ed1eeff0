// Client side of the still-image stand-in (see stillimage_client_posix.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace posix {

FileHandle OpenStillImageName(const char* name);
bool ReadStillImageName(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done);
bool WriteStillImageName(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done);
bool CloseStillImageName(FileHandle file);

}  // namespace posix
}  // namespace platform
