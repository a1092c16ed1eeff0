// The request bodies (request_bodies.h) on the strict JSON reader.
#include "api/request_bodies.h"

#include "api/json.h"

namespace bridge {

// Turns untrusted text into checked values for the routes: both body checks accept an empty body
// at once and otherwise parse it with ParseJson, then test the shape of the tree. Defaults are set
// first, so {} gives the same request as no body.
bool ParseScanRequest(const std::string& body, ScanRequest* request, std::string* error) {
  *request = ScanRequest{};
  if (body.empty()) return true;
  JsonValue value;
  if (!ParseJson(body, &value, error)) return false;
  if (value.kind != JsonValue::Kind::kObject) {
    *error = "the body must be a JSON object";
    return false;
  }
  for (const auto& member : value.members) {
    if (member.first == "threshold") {
      const JsonValue& threshold = member.second;
      // Refuses 80.0 and 8e1 as well, since isInteger is false for a fraction or exponent. The
      // range check also makes the cast to int below lossless.
      if (threshold.kind != JsonValue::Kind::kNumber || !threshold.isInteger || threshold.integer < 0 ||
          threshold.integer > 255) {
        *error = "threshold must be an integer from 0 to 255";
        return false;
      }
      request->threshold = static_cast<int>(threshold.integer);
    } else if (member.first == "method") {
      *error = "the device library offers no choice of method";
      return false;
    } else {
      *error = "unknown member " + JsonQuote(member.first);
      return false;
    }
  }
  return true;
}

bool IsEmptyCommandBody(const std::string& body, std::string* error) {
  if (body.empty()) return true;
  JsonValue value;
  if (!ParseJson(body, &value, error)) return false;
  if (value.kind == JsonValue::Kind::kObject && value.members.empty()) return true;
  *error = "the body must be empty or {}";
  return false;
}

bool ParseEventId(const std::string& text, std::uint64_t* id) {
  // Nineteen digits give at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so the loop cannot overflow.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *id = value;
  return true;
}

}  // namespace bridge
