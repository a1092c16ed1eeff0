// velmora-bridge: the card unit for browser applications on this machine,
// over HTTP on loopback (see README "The web bridge").
//
// Start-up: bind the device library (the bridge still starts without it,
// to say why in its status), listen, make the token and the private picture
// folder, then serve until SIGINT or SIGTERM (Ctrl+C). Stopping: the
// running scan is finished, the monitor stopped, the port closed, and the
// pictures, their folder and the token file removed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "api/bridge_api.h"
#include "files/bridge_folder.h"
#include "files/random_hex.h"
#include "http/http_server.h"
#include "options/bridge_options.h"
#include "platform/library_search.h"
#include "platform/platform.h"
#include "platform/user_files.h"
#include "unit/device_library.h"
#include "velmora_version.h"

namespace {

using namespace bridge;

constexpr int kServerThreads = 4;
constexpr std::size_t kTokenBytes = 32;

int Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-bridge: %s\n", message.c_str());
  return 1;
}

// Listens where asked; by default on both loopback addresses, going on
// with IPv4 alone where the system has no IPv6 loopback.
bool ListenAsAsked(HttpServer& server, const BridgeOptions& options, std::vector<std::string>* addresses,
                   std::string* error) {
  if (options.listenGiven) {
    *addresses = options.listen;
    return server.Listen(options.listen, options.port, error);
  }
  *addresses = {"127.0.0.1"};
  if (!server.Listen(*addresses, options.port, error)) return false;
  std::string noIpv6;
  if (server.Listen({"::1"}, server.Port(), &noIpv6)) {
    addresses->push_back("::1");
  } else {
    std::fprintf(stderr, "velmora-bridge: warning: %s; serving IPv4 only\n", noIpv6.c_str());
  }
  return true;
}

void PrintStart(const std::vector<std::string>& addresses, unsigned port, const BridgeFolder& folder,
                const BridgeOptions& options, bool libraryBound) {
  for (const std::string& address : addresses) {
    const bool v6 = address.find(':') != std::string::npos;
    std::printf("velmora-bridge: listening on http://%s%s%s:%u/\n", v6 ? "[" : "", address.c_str(),
                v6 ? "]" : "", port);
  }
  for (const std::string& origin : options.allowedOrigins)
    std::printf("velmora-bridge: allowed origin %s\n", origin.c_str());
  std::printf("velmora-bridge: token file %s\n", folder.TokenFile().u8string().c_str());
  std::printf("velmora-bridge: pictures in %s (kept %u s, removed on exit)\n",
              folder.Pictures().u8string().c_str(), options.pictureLifetimeSeconds);
  if (!libraryBound) std::printf("velmora-bridge: the device library is missing; every command will fail\n");
  std::printf("velmora-bridge: console http://127.0.0.1:%u/ ready\n", port);
  std::fflush(stdout);
}

int RunBridge(const BridgeOptions& options) {
  DeviceLibrary library;
  std::string error;
  if (!BindDeviceLibrary(&library, &error))
    std::fprintf(stderr, "velmora-bridge: warning: %s\n", error.c_str());

  EventHub events;
  UnitOwner unit(library.bound ? &library.functions : nullptr, events);
  BridgeFolder folder;
  PictureStore* store = nullptr;
  BridgeApi* api = nullptr;
  HttpLimits limits;
  HttpServer server([&api](const HttpRequest& request,
                           HttpResponder respond) { HandleBridgeRequest(*api, request, std::move(respond)); },
                    limits);

  std::vector<std::string> addresses;
  if (!ListenAsAsked(server, options, &addresses, &error)) return Fail(error);
  const std::string token = RandomHex(kTokenBytes);
  if (token.empty()) return Fail("the system's random generator failed");
  if (!folder.Prepare(server.Port(), token, &error)) return Fail(error);

  PictureStore pictures(folder.Pictures(), options.pictureLifetimeSeconds, [] {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
  });
  BridgeApi bridgeApi{unit, pictures, events, GuardSettings{}, server.Port()};
  bridgeApi.guards.hosts = AcceptedHosts(addresses, server.Port());
  bridgeApi.guards.allowedOrigins = options.allowedOrigins;
  bridgeApi.guards.token = token;
  api = &bridgeApi;
  store = &pictures;
  server.EverySecond([store] { store->RemoveExpired(); });
  server.StopOnSignals();
  PrintStart(addresses, server.Port(), folder, options, library.bound);

  server.Run(kServerThreads);

  std::printf("velmora-bridge: stopping\n");
  std::fflush(stdout);
  events.EndStreams();
  unit.Shutdown();  // waits for a running scan, closes the port
  pictures.RemoveAll();
  folder.Remove();
  ReleaseDeviceLibrary(&library);
  std::printf("velmora-bridge: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The current directory becomes the picture folder: never load a library
  // from it.
  platform::KeepCurrentDirectoryOutOfLibrarySearch();
  // The pictures are copies of identity cards.
  platform::RestrictNewFilesToUser();
  BridgeOptions options;
  std::string error;
  if (!ParseBridgeOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "velmora-bridge: %s\n%s", error.c_str(), kBridgeUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kBridgeUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("velmora-bridge %s\n", VELMORA_VERSION);
    return 0;
  }
  return RunBridge(options);
}
