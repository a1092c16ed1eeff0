// The device library loaded through the platform layer: "VelmoraDll.dll"
// stands for libVelmoraDll.so, searched in the program's own folder first,
// then the loader's default paths, never the current folder (where the
// pictures are written).
#pragma once

#include "device_binding.h"

namespace demo_qt {

const demo::LibraryLoader& PlatformLibraryLoader();

}  // namespace demo_qt
