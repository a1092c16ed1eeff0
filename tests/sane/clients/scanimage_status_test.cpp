// Every fault of the simulated unit and the status flags, through
// scanimage: the SANE status the backend maps each to, as scanimage's exit
// status and standard message, the device library's reason in the
// backend's debug log, and the pages a batch still gets. The backend here
// is its test variant whose protocol pauses run on a virtual clock, so the
// 20 s wait for a card that never comes costs nothing; the unit is the
// real velmora-unitsim process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sane_clients.h"
#include "scratch_folder.h"

namespace {

using sane_test::ClientRun;
using sane_test::SaneClients;

struct StatusCase {
  const char* what;
  std::vector<std::string> unit;  // velmora-unitsim's options
  int exitStatus;                 // scanimage exits with the SANE status
  const char* message;            // scanimage's words for it, or "" when the batch succeeds
  int pages;
  const char* reason;  // words of the library's text in the debug log ("" when it succeeds)
};

const StatusCase kCases[] = {
    {"no card: the query's ready bit never comes",
     {"--no-card"},
     7,
     "Document feeder out of documents",
     0,
     "ready bit in 20 polls (about 20 s) after request 8"},
    {"never-ready", {"--fault", "never-ready"}, 7, "Document feeder out of documents", 0, "in 20 polls"},
    {"request's ready bit not seen (query at the 11th poll)",
     {"--ready-after", "11"},
     9,
     "Error during device I/O",
     0,
     "ready bit in 10 polls (about 10 s) after request"},
    {"status-fails",
     {"--fault", "status-fails"},
     9,
     "Error during device I/O",
     0,
     "waiting for the answer to request 8 (the picture query): reading pipe 2"},
    {"empty-reply", {"--fault", "empty-reply"}, 9, "Error during device I/O", 0, "pipe 3"},
    {"zero-width", {"--fault", "zero-width"}, 9, "Error during device I/O", 0, "a picture of 0 x"},
    {"zero-height", {"--fault", "zero-height"}, 9, "Error during device I/O", 0, "x 0 pixels"},
    {"huge-size", {"--fault", "huge-size"}, 9, "Error during device I/O", 0, "65535 x 32767"},
    {"unplug-mid-picture",
     {"--fault", "unplug-mid-picture"},
     9,
     "Error during device I/O",
     0,
     "receiving the picture data of request"},
    {"short-data: refused as the library refuses it",
     {"--fault", "short-data"},
     9,
     "Error during device I/O",
     0,
     "the unit stopped sending after"},
    {"scanning (state 32)", {"--state", "32"}, 3, "Device busy", 0, "not idle: state 32 (scanning)"},
    {"feeding for scanning (state 128)", {"--state", "128"}, 3, "Device busy", 0, "state 128"},
    {"error state (240)", {"--state", "240"}, 3, "Device busy", 0, "state 240 (error)"},
    {"card jammed", {"--flags", "0x80"}, 6, "Document feeder jammed", 0, "idle but cannot scan: card jammed"},
    {"cover raised", {"--flags", "0x02"}, 8, "Scanner cover is open", 0, "scan cover raised"},
    {"jammed and cover raised",
     {"--flags", "0x82"},
     6,
     "Document feeder jammed",
     0,
     "card jammed, scan cover raised"},
    {"jammed while scanning",
     {"--state", "32", "--flags", "0x80"},
     6,
     "Document feeder jammed",
     0,
     "state 32 (scanning), card jammed"},
    {"print head raised does not stop a scan", {"--flags", "0x79"}, 0, "", 2, ""},
    {"a one-sided card", {"--sides", "1"}, 0, "", 1, ""},
    {"side code 1 for a two-sided card: one picture", {"--side-code", "1"}, 0, "", 1, ""},
    {"side code 0: two pictures", {"--side-code", "0"}, 0, "", 2, ""},
};

class ScanimageStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ScanimageStatusTest, GivesTheMappedStatusAndMessage) {
  const StatusCase& c = GetParam();
  SaneClients clients(sane_test::Backend::kVirtualClock);
  ASSERT_TRUE(clients.Ready());
  setenv("SANE_DEBUG_VELMORA", "1", 1);  // failures (unset again by ~SaneClients)
  velmora_test::WorkInScratchFolder folder;
  ASSERT_TRUE(folder.Ready());
  std::vector<std::string> unitArguments = {"--device", "0"};
  unitArguments.insert(unitArguments.end(), c.unit.begin(), c.unit.end());
  velmora_test::UnitProcess unit;
  ASSERT_TRUE(unit.Start(VELMORA_UNITSIM_PROGRAM, unitArguments));

  const ClientRun run = SaneClients::Scanimage({"-d", "velmora:0", "--format=png", "--batch=card-%d.png"});
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.errors;
  if (c.exitStatus != 0) {
    EXPECT_NE(run.errors.find(std::string("scanimage: sane_start: ") + c.message), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(std::string("[velmora] scan failed at ")), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
  } else {
    EXPECT_EQ(run.errors.find("VelmoraError"), std::string::npos) << run.errors;
  }
  EXPECT_NE(run.errors.find("Batch terminated, " + std::to_string(c.pages) + " page"), std::string::npos)
      << run.errors;
  EXPECT_EQ(folder.FileNames().size(), static_cast<std::size_t>(c.pages));
  EXPECT_LT(run.seconds, 10.0) << "no real pause";
  EXPECT_TRUE(unit.Stop());
}

std::string CaseName(const testing::TestParamInfo<StatusCase>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0' && *c != ':' && *c != '('; ++c) {
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) name += *c;
  }
  return name + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(UnitFaultsAndFlags, ScanimageStatusTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
