// The status pane's text for one DeviceStatus: the print head line, five
// flag lines and the state line, each after the first on a line of its own.
#pragma once

#include <string>

#include "VelmoraDll.h"

namespace demo {

// A flag counts as set only when it is 1; a state code outside the known
// ones adds no state line.
std::string StatusText(const DeviceStatus& status);

}  // namespace demo
