// Library loading of the Linux layer (see library_loader_posix.cpp).
#pragma once

#include "platform/platform.h"

namespace platform {
namespace posix {

LibraryHandle LoadLibraryPosix(const char* name);
void* FindSymbolPosix(LibraryHandle library, const char* symbol);
bool FreeLibraryPosix(LibraryHandle library);

}  // namespace posix
}  // namespace platform
