// The fixture of the bridge's process tests: a runtime folder of the
// test's own, velmora-unitsim in it, and velmora-bridge on a free port
// reaching that unit; with helpers for the token, JSON answers and the
// picture folder's files. Linux only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "api/json.h"
#include "support/bridge_process_linux.h"
#include "support/http_client_linux.h"
#include "unit_process_linux.h"

namespace bridge_test {

inline bridge::JsonValue Json(const std::string& text) {
  bridge::JsonValue value;
  std::string error;
  EXPECT_TRUE(bridge::ParseJson(text, &value, &error)) << error << ": " << text;
  return value;
}

class BridgeFixture : public ::testing::Test {
 protected:
  void StartAll(const std::vector<std::string>& unitArguments = {},
                const std::vector<std::string>& bridgeArguments = {}) {
    ASSERT_TRUE(runtime_.Ready());
    ASSERT_TRUE(unit_.Start(VELMORA_UNITSIM_PROGRAM, unitArguments));
    ASSERT_TRUE(bridge_.Start(VELMORA_BRIDGE_PROGRAM, bridgeArguments)) << bridge_.StartLines();
    ASSERT_FALSE(bridge_.Token().empty()) << bridge_.TokenFile();
  }
  void TearDown() override {
    bridge_.Stop();
    unit_.Stop();
  }

  std::uint16_t Port() const { return bridge_.Port(); }
  Headers WithToken(Headers headers = {}) const {
    headers.emplace_back("X-Velmora-Token", bridge_.Token());
    return headers;
  }
  HttpReply Post(const std::string& path, const std::string& body = "") {
    Headers headers = WithToken();
    if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
    return Request("POST", path, Port(), headers, body);
  }
  HttpReply Get(const std::string& path) { return Request("GET", path, Port()); }
  bridge::JsonValue Status() { return Json(Get("/api/v1/status").body); }

  std::vector<std::string> PictureFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bridge_.PictureFolder(), error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Polls until the condition holds, at most timeoutMs.
  template <typename Condition>
  bool WaitFor(Condition condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  velmora_test::PrivateRuntimeFolder runtime_;
  velmora_test::UnitProcess unit_;
  BridgeProcess bridge_;
};

}  // namespace bridge_test
