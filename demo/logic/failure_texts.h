// The reasons the device library gives (VelmoraGetLastError's codes), in
// the operator's language, for the log lines of a failed open, read or
// status query: "读取图像失败! 未检测到卡片". A library without the
// export gives no reason, and the line stays as it was.
#pragma once

#include <string>

#include "device_library_binding.h"

namespace demo {

// The code's words; empty for VELMORA_OK.
std::string ReasonText(int velmoraError);

// message, then a space and the reason of the library's last failure when
// it can tell one.
std::string WithReason(const std::string& message, const devicebinding::DeviceFunctions& device);

// The same with a code already read (a worker reads it right after its
// call, before another thread's call replaces the library's record);
// code < 0: no reason.
std::string WithReason(const std::string& message, int velmoraError);

}  // namespace demo
