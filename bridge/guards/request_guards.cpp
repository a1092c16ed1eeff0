// The request checks (request_guards.h), one small function a step.
#include "guards/request_guards.h"

#include <algorithm>
#include <cctype>

namespace bridge {
namespace {

// Decides from the headers, method and body whether a request may go on, and builds the CORS
// headers for answers to listed origins. CheckRequest runs the steps in order and passes one
// verdict along: the origin step may fill in corsOrigin, then either CheckPreflight or
// CheckTokenAndBody finishes it. A refusal starts from a fresh verdict, so it carries no
// corsOrigin. These two lists must agree with the texts in AddPreflightHeaders.
const char* const kPreflightMethods[] = {"GET", "POST", "DELETE"};
const char* const kPreflightHeaders[] = {"content-type", kTokenHeader, "last-event-id"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

GuardVerdict Refuse(int status, const char* code) {
  GuardVerdict verdict;
  verdict.status = status;
  verdict.code = code;
  return verdict;
}

bool IsLoopback(const std::string& address) { return address.rfind("127.", 0) == 0 || address == "::1"; }

// Every header the preflight asks for is one the API reads.
bool PreflightHeadersAllowed(const HttpRequest& request) {
  const std::string* asked = request.Header("access-control-request-headers");
  if (asked == nullptr) return true;
  std::string list = Lower(*asked);
  std::size_t start = 0;
  while (start <= list.size()) {
    // Without a further comma the end of the text serves as one, which moves start past the size
    // and ends the loop. In "content-type, x-foo" the comma is at 12, so the names are
    // "content-type" and, after trimming, "x-foo", which is refused.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = Trim(list.substr(start, comma - start));
    if (!name.empty() && std::none_of(std::begin(kPreflightHeaders), std::end(kPreflightHeaders),
                                      [&name](const char* allowed) { return name == allowed; })) {
      return false;
    }
    start = comma + 1;
  }
  return true;
}

GuardVerdict CheckPreflight(GuardVerdict verdict, const HttpRequest& request) {
  const std::string* method = request.Header("access-control-request-method");
  // corsOrigin is empty without an Origin header and for the bridge's own origin, so OPTIONS gets
  // 405 in both cases.
  if (verdict.corsOrigin.empty() || method == nullptr) return Refuse(405, "method-not-allowed");
  if (std::none_of(std::begin(kPreflightMethods), std::end(kPreflightMethods),
                   [method](const char* allowed) { return *method == allowed; }) ||
      !PreflightHeadersAllowed(request)) {
    return Refuse(403, "preflight-refused");
  }
  // pass stays false and status 0 here, so a caller must look at preflight before it treats the
  // verdict as a refusal.
  verdict.preflight = true;
  return verdict;
}

GuardVerdict CheckTokenAndBody(GuardVerdict verdict, const GuardSettings& settings,
                               const HttpRequest& request) {
  const bool changesState = request.method == "POST" || request.method == "DELETE";
  if (changesState) {
    // Counting first refuses repeated tokens and also ensures that Header does not return null
    // below.
    const int tokens = request.CountHeaders(kTokenHeader);
    if (tokens == 0) return Refuse(401, "token-missing");
    if (tokens != 1 || !SameSecret(Trim(*request.Header(kTokenHeader)), settings.token)) {
      return Refuse(403, "token-wrong");
    }
  }
  // A POST with an empty body needs no content type.
  if (!request.body.empty()) {
    if (request.method != "POST") return Refuse(400, "body-not-allowed");
    const std::string* type = request.Header("content-type");
    // Parameters are cut off: "Application/JSON; charset=utf-8" compares as "application/json".
    const std::string mediaType =
        type == nullptr ? std::string() : Lower(Trim(type->substr(0, type->find(';'))));
    if (mediaType != "application/json") return Refuse(415, "body-not-json");
  }
  verdict.pass = true;
  return verdict;
}

}  // namespace

bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Gathers the differing bits of all bytes instead of stopping at the first mismatch, so the time
  // taken does not tell where the strings part.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::vector<std::string> AcceptedHosts(const std::vector<std::string>& addresses, unsigned port) {
  std::vector<std::string> hosts;
  const std::string suffix = ":" + std::to_string(port);
  bool loopback = false;
  for (const std::string& address : addresses) {
    const bool v6 = address.find(':') != std::string::npos;
    hosts.push_back(Lower(v6 ? "[" + address + "]" + suffix : address + suffix));
    loopback = loopback || IsLoopback(address);
  }
  if (loopback) hosts.push_back("localhost" + suffix);
  return hosts;
}

GuardVerdict CheckRequest(const GuardSettings& settings, const HttpRequest& request) {
  if (request.CountHeaders("host") != 1) return Refuse(421, "host-not-allowed");
  const std::string host = Lower(Trim(*request.Header("host")));
  if (!Contains(settings.hosts, host)) return Refuse(421, "host-not-allowed");

  GuardVerdict verdict;
  const int origins = request.CountHeaders("origin");
  if (origins > 1) return Refuse(403, "origin-not-allowed");
  if (origins == 1) {
    const std::string origin = Lower(Trim(*request.Header("origin")));
    // The bridge's own origin leaves corsOrigin empty, as its page needs no CORS headers. The
    // origin is lowered before the lookup, so a listed origin with capitals would not match.
    if (origin != "http://" + host) {
      if (!Contains(settings.allowedOrigins, origin)) return Refuse(403, "origin-not-allowed");
      verdict.corsOrigin = origin;
    }
  }

  const std::string& method = request.method;
  if (method == "OPTIONS") return CheckPreflight(verdict, request);
  if (method != "GET" && method != "POST" && method != "DELETE") return Refuse(405, "method-not-allowed");
  return CheckTokenAndBody(verdict, settings, request);
}

void AddCorsHeaders(const std::string& origin, HttpResponse* response) {
  response->Set("Access-Control-Allow-Origin", origin);
  // The answer names one origin, so caches must keep answers to different origins apart.
  response->Set("Vary", "Origin");
}

void AddPreflightHeaders(const std::string& origin, const HttpRequest& request, HttpResponse* response) {
  AddCorsHeaders(origin, response);
  response->Set("Access-Control-Allow-Methods", "GET, POST, DELETE");
  response->Set("Access-Control-Allow-Headers", "Content-Type, X-Velmora-Token, Last-Event-ID");
  response->Set("Access-Control-Max-Age", "600");
  // A page on the public network asking for a loopback address (Private
  // Network Access): allowed only because its origin is listed.
  const std::string* privateNetwork = request.Header("access-control-request-private-network");
  if (privateNetwork != nullptr && Lower(*privateNetwork) == "true") {
    response->Set("Access-Control-Allow-Private-Network", "true");
  }
}

}  // namespace bridge
