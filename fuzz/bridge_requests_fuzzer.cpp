// What a client of velmora-bridge controls, fuzzed: the request a guard
// checks (method, target, headers, body cut out of the input), the routes'
// matching and the strict JSON reader behind the scan body, and the BMP
// reader with the PNG writer on what it accepts. Every input must give an
// answer or a refusal, never a crash, a read outside a buffer or a leak.
// The first byte chooses the part.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/json.h"
#include "api/request_bodies.h"
#include "guards/request_guards.h"
#include "pictures/grey_picture.h"
#include "pictures/picture_store.h"

namespace {

// Lines of the input: method, target, then "name: value" headers up to an
// empty line; the rest is the body.
bridge::HttpRequest RequestOf(const std::string& text) {
  bridge::HttpRequest request;
  std::size_t at = 0;
  auto line = [&text, &at]() {
    const std::size_t end = text.find('\n', at);
    std::string taken = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return taken;
  };
  request.method = line();
  request.target = line();
  for (std::string header = line(); !header.empty() && at <= text.size(); header = line()) {
    const std::size_t colon = header.find(':');
    request.headers.push_back(
        {header.substr(0, colon), colon == std::string::npos ? "" : header.substr(colon + 1)});
  }
  request.body = text.substr(at);
  return request;
}

void CheckRequest(const std::string& text) {
  bridge::GuardSettings settings;
  settings.hosts = bridge::AcceptedHosts({"127.0.0.1", "::1"}, 8707);
  settings.allowedOrigins = {"https://desk.example"};
  settings.token = std::string(64, 'a');
  const bridge::HttpRequest request = RequestOf(text);
  const bridge::GuardVerdict verdict = bridge::CheckRequest(settings, request);
  if (verdict.pass && (request.method == "POST" || request.method == "DELETE")) {
    if (request.Header(bridge::kTokenHeader) == nullptr)
      __builtin_trap();  // no state change without the token
  }
  bridge::HttpResponse response;
  if (verdict.preflight) bridge::AddPreflightHeaders(verdict.corsOrigin, request, &response);
  std::uint64_t id = 0;
  bridge::ParseEventId(request.target, &id);
  bridge::PictureStore::IsPictureId(request.target);
}

void ReadJson(const std::string& text) {
  bridge::JsonValue value;
  std::string error;
  if (bridge::ParseJson(text, &value, &error) && value.kind == bridge::JsonValue::Kind::kString) {
    bridge::JsonValue again;
    if (!bridge::ParseJson(bridge::JsonQuote(value.text), &again, &error) || again.text != value.text) {
      __builtin_trap();  // what the writer quotes, the reader reads back
    }
  }
  bridge::ScanRequest scan;
  if (bridge::ParseScanRequest(text, &scan, &error) && (scan.threshold < 0 || scan.threshold > 255))
    __builtin_trap();
  bridge::IsEmptyCommandBody(text, &error);
}

void ReadPicture(const std::string& file) {
  bridge::GreyPicture picture;
  std::string error;
  if (!bridge::ReadGreyBmp(file, &picture, &error)) return;
  if (picture.pixels.size() != std::size_t{picture.width} * picture.height) __builtin_trap();
  bridge::EncodeGreyPng(picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckRequest(rest);
      break;
    case 1:
      ReadJson(rest);
      break;
    default:
      ReadPicture(rest);
      break;
  }
  return 0;
}
