// The command line of velmora-bridge.
//
//   velmora-bridge [--port N] [--listen ADDRESS]... [--allow-origin ORIGIN]...
//                  [--picture-lifetime SECONDS]
//   velmora-bridge --help | --version
//
// Without --listen the bridge listens on 127.0.0.1 and ::1 only; an
// address of any other kind is taken only when it is given explicitly
// with --listen (numeric, IPv4 or IPv6). Origins are scheme://host[:port]
// with scheme http or https and nothing after; "null" and "*" are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

constexpr std::uint16_t kDefaultPort = 8707;
constexpr std::uint32_t kDefaultPictureLifetimeSeconds = 600;
constexpr std::uint32_t kMaxPictureLifetimeSeconds = 24 * 3600;

struct BridgeOptions {
  std::uint16_t port = kDefaultPort;  // 0: any free port (tests)
  std::vector<std::string> listen;    // empty: the loopback addresses
  bool listenGiven = false;
  std::vector<std::string> allowedOrigins;  // lower case
  std::uint32_t pictureLifetimeSeconds = kDefaultPictureLifetimeSeconds;
  bool help = false;
  bool version = false;
};

// False, with the reason in *error, for a bad command line.
bool ParseBridgeOptions(int argc, char** argv, BridgeOptions* options, std::string* error);

// "http://host[:port]" checked and in lower case; false when it is no origin.
bool NormalizeOrigin(const std::string& text, std::string* origin);

extern const char kBridgeUsage[];

}  // namespace bridge
