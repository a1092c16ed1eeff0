// What the operator is told when the device library cannot be bound: one
// message for each step of the binding (devicebinding/) that can fail.
#pragma once

#include "device_library_binding.h"

namespace demo {

// The message shown for a failed step; nullptr for kBound.
const char* BindingFailureMessage(devicebinding::BindingResult result);

}  // namespace demo
