// The checks every request passes before the bridge does anything for it,
// in this order (the first that fails answers, and nothing else happens):
//
//   1. Host: exactly one Host header naming a loopback name (127.0.0.1,
//      [::1], localhost, or an address given with --listen) with the
//      bridge's port, else 421. A page whose own name was made to point at
//      127.0.0.1 (DNS rebinding) sends its own name here.
//   2. Origin: absent, the bridge's own origin (http:// + the Host), or one
//      listed with --allow-origin, else 403. "null" is never one.
//   3. Method: GET, POST, DELETE and, from a listed origin only, the CORS
//      preflight OPTIONS; any other 405. A preflight for another method or
//      header gets 403, a good one 204 with the CORS headers.
//   4. POST and DELETE: the bridge's token in X-Velmora-Token, exactly once:
//      missing 401, wrong 403 (compared in constant time).
//   5. Body: only POST carries one, and then as application/json (415
//      otherwise); a GET or DELETE with a body gets 400.
//
// Body size is limited before this, by the server (413).
#pragma once

#include <string>
#include <vector>

#include "http/http_message.h"

namespace bridge {

constexpr char kTokenHeader[] = "x-velmora-token";

struct GuardSettings {
  std::vector<std::string> hosts;           // accepted Host values, lower case, e.g. "127.0.0.1:8707"
  std::vector<std::string> allowedOrigins;  // lower case, e.g. "https://desk.example"
  std::string token;
};

struct GuardVerdict {
  bool pass = false;       // go on to the route
  int status = 0;          // the answer when !pass
  std::string code;        // the answer's error code when !pass
  std::string corsOrigin;  // a listed origin that asked: answers carry CORS headers for it
  bool preflight = false;  // a good preflight: answer 204 with PreflightHeaders
};

GuardVerdict CheckRequest(const GuardSettings& settings, const HttpRequest& request);

// The Host values for a port and the addresses listened on: each address
// as host:port (IPv6 in brackets), and localhost:port when one is loopback.
std::vector<std::string> AcceptedHosts(const std::vector<std::string>& addresses, unsigned port);

// Headers for an answer to a listed origin, and for its good preflight.
void AddCorsHeaders(const std::string& origin, HttpResponse* response);
void AddPreflightHeaders(const std::string& origin, const HttpRequest& request, HttpResponse* response);

// Compares in time that depends only on the lengths.
bool SameSecret(const std::string& a, const std::string& b);

}  // namespace bridge
