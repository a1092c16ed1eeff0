// A DeviceStatus as the API shows it: the state code with its English
// words and each condition flag as true or false.
#pragma once

#include <string>

#include "VelmoraDll.h"

namespace bridge {

// The demo's words for a known state code, in English; "unknown" for any
// other code (which is passed on unchanged).
const char* StateText(int state);

// {"state":N,"stateText":"...","flags":{"headRaised":false,...}}
std::string StatusJson(const DeviceStatus& status);

}  // namespace bridge
