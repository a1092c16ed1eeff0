// Failed commands end to end, velmora-bridge and velmora-unitsim as
// processes: each answer names what failed (the bridge's code), carries
// the device library's reason (its code, name and text) with the HTTP
// status of that reason, /status shows the same last error, a failed scan
// says why in its scan-finished event, and no picture file is left. The
// case without a card waits out the unit's 20 s for one, in real time.
#include <string>
#include <vector>

#include "bridge_fixture_linux.h"
#include "platform/platform.h"

namespace bridge_test {
namespace {

enum class Setup { kUnplugged, kNameHeld, kUnitAsStarted };

struct FailureCase {
  const char* what;
  std::vector<std::string> unit;  // velmora-unitsim's options
  Setup setup;
  const char* path;  // the command that fails
  int status;
  const char* error;  // the bridge's code
  int deviceCode;
  const char* deviceName;
  const char* words;  // in the library's text
};

const FailureCase kCases[] = {
    {"no unit",
     {},
     Setup::kUnplugged,
     "/api/v1/port/open",
     502,
     "port-open-failed",
     1,
     "no-unit",
     "no unit answers"},
    {"unit held by another program",
     {},
     Setup::kNameHeld,
     "/api/v1/port/open",
     409,
     "port-open-failed",
     2,
     "unit-busy",
     "another program holds it"},
    {"no card in the unit",
     {"--no-card"},
     Setup::kUnitAsStarted,
     "/api/v1/scan",
     502,
     "scan-failed",
     7,
     "not-ready",
     "is a card in the unit?"},
    {"short data",
     {"--fault", "short-data"},
     Setup::kUnitAsStarted,
     "/api/v1/scan",
     502,
     "scan-failed",
     10,
     "short-data",
     "stopped sending after"},
};

class BridgeFailureTest : public BridgeFixture, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void ExpectReason(const bridge::JsonValue& lastError, const FailureCase& c) {
    ASSERT_EQ(lastError.kind, bridge::JsonValue::Kind::kObject);
    EXPECT_EQ(lastError.Member("code")->text, c.error);
    const bridge::JsonValue* reason = lastError.Member("deviceError");
    ASSERT_NE(reason, nullptr) << "the library's reason";
    EXPECT_EQ(reason->Member("code")->integer, c.deviceCode);
    EXPECT_EQ(reason->Member("name")->text, c.deviceName);
    EXPECT_NE(reason->Member("text")->text.find(c.words), std::string::npos) << reason->Member("text")->text;
  }
};

TEST_P(BridgeFailureTest, TheAnswerAndTheStatusCarryTheLibrarysReason) {
  const FailureCase& c = GetParam();
  StartAll(c.unit);
  platform::FileHandle held = platform::kInvalidFile;
  if (c.setup == Setup::kUnplugged) {
    EXPECT_EQ(unit_.Command("unplug").rfind("ok", 0), 0u);
  }
  if (c.setup == Setup::kNameHeld) {
    held = platform::OpenDeviceFile("\\\\.\\Usbscan0");
    ASSERT_NE(held, platform::kInvalidFile);
  }
  if (std::string(c.path) == "/api/v1/scan") {
    ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  }
  EventReader events;
  ASSERT_TRUE(events.Open(Port()));

  const HttpReply reply = Post(c.path);
  EXPECT_EQ(reply.status, c.status) << reply.body;
  const bridge::JsonValue answer = Json(reply.body);
  EXPECT_EQ(answer.Member("error")->text, c.error);
  ExpectReason(*answer.Member("lastError"), c);
  ExpectReason(*Status().Member("lastError"), c);
  if (std::string(c.path) == "/api/v1/scan") {
    StreamEvent event;
    bool finished = false;
    while (!finished && events.Next(&event, 5000)) finished = event.name == "scan-finished";
    ASSERT_TRUE(finished);
    EXPECT_EQ(event.data, std::string("{\"ok\":false,\"error\":\"") + c.error + "\",\"deviceError\":\"" +
                              c.deviceName + "\"}");
  }
  EXPECT_TRUE(PictureFiles().empty());
  if (held != platform::kInvalidFile) platform::CloseDeviceFile(held);
}

std::string CaseName(const testing::TestParamInfo<FailureCase>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Failures, BridgeFailureTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace bridge_test
