// The request bodies the API accepts, checked strictly: the scan's options
// object, the empty body (or {}) of the port commands, and the number of a
// Last-Event-ID header.
#pragma once

#include <cstdint>
#include <string>

namespace bridge {

constexpr int kDefaultThreshold = 80;  // the demo's threshold for every read

struct ScanRequest {
  int threshold = kDefaultThreshold;
};

// An empty body gives the defaults; otherwise a JSON object whose only
// member may be "threshold", an integer 0-255. Anything else (another
// member, "method": the device library offers no choice of Carvell's
// method) is refused with the reason.
bool ParseScanRequest(const std::string& body, ScanRequest* request, std::string* error);

// Empty, or a JSON object without members.
bool IsEmptyCommandBody(const std::string& body, std::string* error);

// Up to 19 decimal digits, nothing else.
bool ParseEventId(const std::string& text, std::uint64_t* id);

}  // namespace bridge
