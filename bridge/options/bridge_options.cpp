// The command line of velmora-bridge (bridge_options.h).
#include "options/bridge_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace bridge {
namespace {

bool ParseNumber(const std::string& text, unsigned long low, unsigned long high, unsigned long* value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

bool IsNumericAddress(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':')) return false;
  }
  return true;  // the server parses it and refuses what is no address
}

}  // namespace

const char kBridgeUsage[] =
    "usage: velmora-bridge [--port N] [--listen ADDRESS]... [--allow-origin ORIGIN]...\n"
    "                      [--picture-lifetime SECONDS]\n"
    "       velmora-bridge --help | --version\n"
    "Serves the card unit to browser applications on this machine: the operator\n"
    "console at http://127.0.0.1:PORT/ and the API under /api/v1/.\n"
    "  --port N                  port to listen on (default 8707)\n"
    "  --listen ADDRESS          numeric address to listen on instead of 127.0.0.1\n"
    "                            and ::1; may be repeated. Anything but loopback\n"
    "                            makes the unit reachable from other machines.\n"
    "  --allow-origin ORIGIN     let pages of this origin (e.g. https://desk.example)\n"
    "                            call the API; may be repeated. They still need the\n"
    "                            token for every POST and DELETE.\n"
    "  --picture-lifetime S      seconds a scanned picture is kept (default 600)\n"
    "  --version                 the kit's version\n";

bool NormalizeOrigin(const std::string& text, std::string* origin) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t hostAt;
  if (lower.rfind("http://", 0) == 0) {
    hostAt = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    hostAt = 8;
  } else {
    return false;
  }
  if (hostAt == lower.size()) return false;
  for (std::size_t i = hostAt; i < lower.size(); ++i) {
    const char c = lower[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
          c == ']')) {
      return false;  // a path, a query, user information, white space
    }
  }
  *origin = lower;
  return true;
}

bool ParseBridgeOptions(int argc, char** argv, BridgeOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-h" || option == "--help") {
      options->help = true;
      continue;
    }
    if (option == "--version") {
      options->version = true;
      continue;
    }
    if (i + 1 >= argc) {
      *error = "unknown option or missing value: " + option;
      return false;
    }
    const std::string value = argv[++i];
    unsigned long number = 0;
    if (option == "--port") {
      if (!ParseNumber(value, 0, 65535, &number))
        return *error = "the port must be 0 to 65535: " + value, false;
      options->port = static_cast<std::uint16_t>(number);
    } else if (option == "--listen") {
      if (!IsNumericAddress(value)) return *error = "--listen takes a numeric address: " + value, false;
      options->listen.push_back(value);
      options->listenGiven = true;
    } else if (option == "--allow-origin") {
      std::string origin;
      if (!NormalizeOrigin(value, &origin))
        return *error = "not an origin (http[s]://host[:port]): " + value, false;
      options->allowedOrigins.push_back(origin);
    } else if (option == "--picture-lifetime") {
      if (!ParseNumber(value, 1, kMaxPictureLifetimeSeconds, &number)) {
        return *error = "the picture lifetime must be 1 to 86400 seconds: " + value, false;
      }
      options->pictureLifetimeSeconds = static_cast<std::uint32_t>(number);
    } else {
      *error = "unknown option: " + option;
      return false;
    }
  }
  return true;
}

}  // namespace bridge
