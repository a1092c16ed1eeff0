// The Windows velmora-bridge.exe under Wine, driven from Linux over HTTP:
// it starts, serves the console, reports the unit missing (no still-image
// device under Wine: the open fails and says so, the library's reason
// no-unit with it), refuses a foreign Host, and stops cleanly on Ctrl+C
// (Wine's SIGINT), removing its token file and picture folder. Skipped,
// with a message, when the Windows build's folder or Wine is missing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "api/json.h"
#include "support/bridge_process_linux.h"
#include "support/http_client_linux.h"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

// C:\users\... as the Linux path inside the Wine prefix.
fs::path InPrefix(const std::string& windowsPath) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || windowsPath.size() < 3 || windowsPath.compare(1, 2, ":\\") != 0) return fs::path();
  std::string rest = windowsPath.substr(3);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return fs::path(prefix) / "drive_c" / rest;
}

bridge::JsonValue Json(const std::string& text) {
  bridge::JsonValue value;
  std::string error;
  EXPECT_TRUE(bridge::ParseJson(text, &value, &error)) << error << ": " << text;
  return value;
}

TEST(BridgeWineTest, ServesTheConsoleAndReportsNoUnit) {
  const fs::path program = fs::path(VELMORA_WIN32_BIN) / "velmora-bridge.exe";
  if (std::string(VELMORA_WIN32_BIN).empty() || !fs::exists(program)) {
    GTEST_SKIP() << "no Windows build (configure with -DVELMORA_WIN32_BIN=<build/win32/bin> and build it)";
  }
  if (std::string(VELMORA_WINE_PROGRAM).empty()) GTEST_SKIP() << "wine is not installed";

  BridgeProcess bridge;
  ASSERT_TRUE(bridge.Start(VELMORA_WINE_PROGRAM, {}, {program.string()})) << bridge.StartLines();
  const std::uint16_t port = bridge.Port();

  const HttpReply page = Request("GET", "/", port);
  ASSERT_EQ(page.status, 200);
  std::smatch token;
  const std::string body = page.body;
  ASSERT_TRUE(
      std::regex_search(body, token, std::regex("name=\"velmora-token\" content=\"([0-9a-f]{64})\"")));
  EXPECT_EQ(Request("GET", "/console.js", port).status, 200);

  bridge::JsonValue status = Json(Request("GET", "/api/v1/status", port).body);
  EXPECT_TRUE(status.Member("libraryBound")->boolean) << "VelmoraDll.dll beside the program";
  EXPECT_FALSE(status.Member("portOpen")->boolean);
  EXPECT_EQ(status.Member("status")->kind, bridge::JsonValue::Kind::kNull);

  const HttpReply open = Request("POST", "/api/v1/port/open", port, {{"X-Velmora-Token", token[1].str()}});
  EXPECT_EQ(open.status, 502);
  EXPECT_EQ(Json(open.body).Member("error")->text, "port-open-failed");
  status = Json(Request("GET", "/api/v1/status", port).body);
  EXPECT_FALSE(status.Member("portOpen")->boolean);
  EXPECT_EQ(status.Member("lastError")->Member("code")->text, "port-open-failed");
  EXPECT_EQ(status.Member("lastError")->Member("call")->text, "OpenUSBPort");
  const bridge::JsonValue* reason = status.Member("lastError")->Member("deviceError");
  ASSERT_NE(reason, nullptr) << "VelmoraGetLastError bound by its undecorated name";
  EXPECT_EQ(reason->Member("name")->text, "no-unit");

  EXPECT_EQ(
      Request("GET", "/api/v1/status", port, {{"Host", "attacker.example:" + std::to_string(port)}}).status,
      421);
  EXPECT_EQ(Request("POST", "/api/v1/port/open", port).status, 401);

  const fs::path tokenFile = InPrefix(bridge.TokenFile());
  const fs::path pictures = InPrefix(bridge.PictureFolder());
  EXPECT_TRUE(fs::exists(tokenFile)) << tokenFile;
  EXPECT_TRUE(fs::is_directory(pictures)) << pictures;
  std::string output;
  EXPECT_EQ(bridge.Stop(&output, SIGINT), 0) << output;
  EXPECT_NE(output.find("velmora-bridge: stopped"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(tokenFile));
  EXPECT_FALSE(fs::exists(pictures));
}

}  // namespace
}  // namespace bridge_test
