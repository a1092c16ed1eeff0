// velmora-bridge against velmora-unitsim, both as processes, over HTTP:
// open, status, scans of one and two sides (the pictures byte for byte
// those velmora-scan writes for the same card, the PNG the same pixels),
// the events in order, the monitor closing the port after an unplug, 409
// for a scan while one runs, expiry and deletion of pictures, and a clean
// stop on SIGTERM.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "bridge_fixture_linux.h"
#include "file_bytes.h"
#include "pictures/grey_picture.h"
#include "scratch_folder.h"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

// Drives the bridge over HTTP and compares what its answers, its event stream and its picture
// folder say about the same action. A test calls StartAll first and opens the port before it
// scans; the fixture's TearDown stops both processes. ScanAndCompare joins the helpers: it fetches
// the pictures, checks each PNG against its BMP, closes the port and only then lets ScanWithTool
// scan, since the unit serves one program at a time. File contents are turned into strings so that
// they compare directly with HTTP bodies.
std::string AsText(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The pixels of an 8-bit grey PNG, decoded by libpng.
bool DecodeGreyPng(const std::string& png, bridge::GreyPicture* picture) {
  // libpng's simplified reader needs the struct zeroed and its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  // Set after the header is read and before the buffer is sized: PNG_IMAGE_SIZE depends on the
  // format. With one byte a pixel, a 5 x 3 picture takes 15 bytes.
  image.format = PNG_FORMAT_GRAY;
  picture->width = image.width;
  picture->height = image.height;
  picture->pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 tells libpng that the rows follow each other without padding.
  const bool read = png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

// velmora-scan's files for the card the unit holds, after the bridge has
// let go of the port.
std::vector<std::string> ScanWithTool(const velmora_test::ScratchFolder& folder, int sides) {
  // In the scratch folder, where Carvell keeps its snapshot while it works.
  const std::string command =
      "cd '" + folder.Path() + "' && '" + std::string(VELMORA_SCAN_PROGRAM) + "' -o card > /dev/null";
  // The shell gives 0 only if both the cd and the scan succeed. A failure is recorded here, but
  // the function still goes on to read the files.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> files;
  // A single side is written without a number, as card.bmp; two sides are card-0.bmp and
  // card-1.bmp.
  if (sides == 1) return {AsText(velmora_test::ReadFileBytes(folder.File("card.bmp")))};
  for (int side = 0; side < sides; ++side) {
    files.push_back(
        AsText(velmora_test::ReadFileBytes(folder.File("card-" + std::to_string(side) + ".bmp"))));
  }
  return files;
}

class BridgeHttpTest : public BridgeFixture {
 protected:
  // Scans through the bridge and checks each side's files against
  // velmora-scan's for the same card.
  void ScanAndCompare(int sides) {
    ASSERT_EQ(Post("/api/v1/port/open").status, 200);
    const bridge::JsonValue status = Status();
    EXPECT_TRUE(status.Member("portOpen")->boolean);
    // An assertion, because the next line looks up a member of this object; with the port closed
    // the same field is null.
    ASSERT_EQ(status.Member("status")->kind, bridge::JsonValue::Kind::kObject);
    EXPECT_EQ(status.Member("status")->Member("state")->integer, 0);

    const HttpReply scan = Post("/api/v1/scan", "{\"threshold\": 80}");
    ASSERT_EQ(scan.status, 200) << scan.body;
    const bridge::JsonValue answer = Json(scan.body);
    EXPECT_EQ(answer.Member("pictureMode")->integer, sides == 1 ? 1 : 2);
    // A reference into answer, which therefore has to stay alive through the loop.
    const std::vector<bridge::JsonValue>& got = answer.Member("sides")->items;
    ASSERT_EQ(got.size(), static_cast<std::size_t>(sides));
    std::vector<std::string> bmps;
    for (const bridge::JsonValue& side : got) {
      const HttpReply bmp = Get(side.Member("bmp")->text);
      const HttpReply png = Get(side.Member("png")->text);
      ASSERT_EQ(bmp.status, 200);
      ASSERT_EQ(png.status, 200);
      EXPECT_EQ(bmp.Header("content-type"), "image/bmp");
      EXPECT_EQ(png.Header("content-type"), "image/png");
      // The encoded files cannot be compared with each other, so both are decoded to the same
      // GreyPicture form first.
      bridge::GreyPicture fromBmp, fromPng;
      std::string error;
      ASSERT_TRUE(bridge::ReadGreyBmp(bmp.body, &fromBmp, &error)) << error;
      ASSERT_TRUE(DecodeGreyPng(png.body, &fromPng));
      EXPECT_EQ(fromBmp.width, side.Member("width")->integer);
      EXPECT_EQ(fromBmp.height, side.Member("height")->integer);
      EXPECT_EQ(fromPng.width, fromBmp.width);
      EXPECT_EQ(fromPng.height, fromBmp.height);
      EXPECT_TRUE(fromPng.pixels == fromBmp.pixels) << "the PNG holds the BMP's pixels";
      bmps.push_back(bmp.body);
    }
    ASSERT_EQ(Post("/api/v1/port/close").status, 200);
    velmora_test::ScratchFolder folder;
    const std::vector<std::string> tool = ScanWithTool(folder, sides);
    ASSERT_EQ(tool.size(), bmps.size());
    // Sides are matched by position: the first entry of the bridge's answer against card-0.bmp,
    // the second against card-1.bmp.
    for (std::size_t side = 0; side < bmps.size(); ++side) {
      // Checked separately, so that two empty contents cannot pass as equal pictures.
      EXPECT_FALSE(tool[side].empty());
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole files on a mismatch.
      EXPECT_TRUE(tool[side] == bmps[side]) << "side " << side << " differs from velmora-scan's file";
    }
  }
};

TEST_F(BridgeHttpTest, TwoSidesEqualVelmoraScansFiles) {
  StartAll();
  ScanAndCompare(2);
}

TEST_F(BridgeHttpTest, OneSideEqualsVelmoraScansFile) {
  // The first list holds the unit's options, not the bridge's. One side also takes the other
  // branches of the helpers: pictureMode 1 and a file name without a number.
  StartAll({"--sides", "1", "--seed", "7", "--angle", "-4"});
  ScanAndCompare(1);
}

TEST_F(BridgeHttpTest, EventsArriveInOrder) {
  StartAll();
  // Opened before the port is, so that port-opened can be the first event read.
  EventReader events;
  ASSERT_TRUE(events.Open(Port()));
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  ASSERT_EQ(Post("/api/v1/scan").status, 200);
  EXPECT_EQ(unit_.Command("flags 0x02"), "ok state 0 flags 0x02 plugged");
  // The close must wait until the bridge has noticed the raised cover. Closing earlier could end
  // the sequence without the second status event that the list below expects.
  ASSERT_TRUE(WaitFor(
      [&] { return Status().Member("status")->Member("flags")->Member("coverRaised")->boolean; }, 5000));
  ASSERT_EQ(Post("/api/v1/port/close").status, 200);

  // The first status follows the opening, the second comes from the changed flags.
  const std::vector<std::string> expected = {"port-opened",   "status", "scan-started",
                                             "scan-finished", "status", "port-closed"};
  // 0 means that no event has been read yet. The first id is left open; from then on each must be
  // one more than the last.
  std::uint64_t previous = 0;
  for (const std::string& name : expected) {
    StreamEvent event;
    ASSERT_TRUE(events.Next(&event, 5000)) << "waiting for " << name;
    EXPECT_EQ(event.name, name);
    if (previous != 0) {
      EXPECT_EQ(event.id, previous + 1) << "no event lost between";
    }
    previous = event.id;
    if (name == "scan-finished") {
      EXPECT_EQ(event.data, "{\"ok\":true,\"pictureMode\":2,\"sides\":2}");
    }
    if (name == "port-closed") {
      EXPECT_EQ(event.data, "{\"by\":\"request\"}");
    }
  }
  // A client that reconnects with the last id it saw gets what came after.
  EventReader again;
  // If port-closed had id 6, this sends 4, the id of scan-finished; the next event must then be 5,
  // the second status.
  ASSERT_TRUE(again.Open(Port(), std::to_string(previous - 2)));
  StreamEvent event;
  ASSERT_TRUE(again.Next(&event, 2000));
  EXPECT_EQ(event.id, previous - 1);
  EXPECT_EQ(event.name, "status");
}

TEST_F(BridgeHttpTest, CardInsertedIsAnEvent) {
  StartAll();
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  EventReader events;
  ASSERT_TRUE(events.Open(Port()));
  // rfind with position 0 can only match at the start, so this asks for an answer that begins with
  // ok and leaves the rest open.
  EXPECT_EQ(unit_.Command("insert sides 1").rfind("ok", 0), 0u);
  StreamEvent event;
  // Events with other names are read past. The loop gives up when Next returns false, and the
  // expectation below then fails.
  bool inserted = false;
  while (!inserted && events.Next(&event, 5000)) inserted = event.name == "card-inserted";
  EXPECT_TRUE(inserted);
}

TEST_F(BridgeHttpTest, MonitorClosingThePortAfterUnplugShows) {
  StartAll();
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  EventReader events;
  ASSERT_TRUE(events.Open(Port()));
  EXPECT_EQ(unit_.Command("unplug"), "ok state 0 flags 0x00 unplugged");
  // The monitor's query a second, one retry a second later: about 2-3 s.
  StreamEvent event;
  // The 8 s limit applies to each event, not to the whole wait, and leaves room beyond the time
  // the monitor needs.
  bool closed = false;
  while (!closed && events.Next(&event, 8000)) closed = event.name == "port-closed";
  ASSERT_TRUE(closed);
  // The by field tells this close from one that a client asked for, which carries request instead.
  EXPECT_EQ(event.data, "{\"by\":\"monitor\"}");
  const bridge::JsonValue status = Status();
  EXPECT_FALSE(status.Member("portOpen")->boolean);
  EXPECT_EQ(status.Member("status")->kind, bridge::JsonValue::Kind::kNull);
  // The last error is still reported after the port has closed, so a client that missed the event
  // can find the cause.
  EXPECT_EQ(status.Member("lastError")->Member("code")->text, "status-query-failed");
  EXPECT_EQ(status.Member("lastError")->Member("call")->text, "QueryStatus");
  const bridge::JsonValue* reason = status.Member("lastError")->Member("deviceError");
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->Member("name")->text, "transfer-failed");
  EXPECT_NE(reason->Member("text")->text.find("pipe 2"), std::string::npos) << reason->Member("text")->text;
  // Plugged in again, the port opens anew.
  EXPECT_EQ(unit_.Command("replug"), "ok state 0 flags 0x00 plugged");
  EXPECT_EQ(Post("/api/v1/port/open").status, 200);
}

TEST_F(BridgeHttpTest, SecondScanWhileOneRunsGets409) {
  StartAll();
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  // launch::async forces a thread of its own; a deferred call would not start before get(), and
  // the wait for busy below would run out. If an assertion ends the test early, the future's
  // destructor waits for the request, so this stays valid for the thread.
  std::future<HttpReply> first = std::async(std::launch::async, [this] { return Post("/api/v1/scan"); });
  // Only once the status names the scan is the second request certain to meet a running one.
  ASSERT_TRUE(WaitFor([&] { return Status().Member("busy")->text == "scan"; }, 5000));
  const HttpReply second = Post("/api/v1/scan");
  EXPECT_EQ(second.status, 409);
  EXPECT_EQ(second.body, "{\"error\":\"busy\",\"busy\":\"scan\"}");
  EXPECT_EQ(Post("/api/v1/port/close").status, 409) << "no close under a running scan";
  EXPECT_EQ(first.get().status, 200);
  // Read after get(), when the first scan is complete: one picture a side, and none from the
  // refused request.
  EXPECT_EQ(Json(Get("/api/v1/status").body).Member("pictures")->Member("count")->integer, 2);
}

TEST_F(BridgeHttpTest, ScanWithThePortClosedGets409) {
  StartAll();
  const HttpReply scan = Post("/api/v1/scan");
  EXPECT_EQ(scan.status, 409);
  // A busy bridge answers 409 too, so the error code is what tells the two cases apart.
  EXPECT_EQ(Json(scan.body).Member("error")->text, "port-closed");
  EXPECT_TRUE(PictureFiles().empty());
}

TEST_F(BridgeHttpTest, FailedScanSaysWhyAndLeavesNoFile) {
  StartAll({"--state", "32"});
  // Opening succeeds in this state; it is the scan that is refused.
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  const HttpReply scan = Post("/api/v1/scan");
  EXPECT_EQ(scan.status, 502);
  const bridge::JsonValue answer = Json(scan.body);
  EXPECT_EQ(answer.Member("error")->text, "unit-not-idle");
  EXPECT_EQ(answer.Member("lastError")->Member("state")->integer, 32);
  EXPECT_EQ(answer.Member("lastError")->Member("result")->integer, 0);
  const bridge::JsonValue* reason = answer.Member("lastError")->Member("deviceError");
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->Member("name")->text, "not-idle");
  EXPECT_NE(reason->Member("text")->text.find("state 32 (scanning)"), std::string::npos);
  EXPECT_TRUE(PictureFiles().empty());
}

TEST_F(BridgeHttpTest, PicturesExpire) {
  StartAll({}, {"--picture-lifetime", "1"});
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  const HttpReply scan = Post("/api/v1/scan");
  ASSERT_EQ(scan.status, 200);
  const std::string png = Json(scan.body).Member("sides")->items[0].Member("png")->text;
  // Two sides with two files each. Counted straight after the scan, before the lifetime can run
  // out.
  EXPECT_EQ(PictureFiles().size(), 4u) << "a BMP and a PNG a side";
  // WaitFor asks for the picture about every 50 ms, so this also requires that reading a picture
  // does not renew its lifetime.
  ASSERT_TRUE(WaitFor([&] { return Get(png).status == 404; }, 4000));
  // A separate wait, because the files may disappear a little later than the address stops
  // answering.
  EXPECT_TRUE(WaitFor([&] { return PictureFiles().empty(); }, 2000)) << "the files go with them";
}

TEST_F(BridgeHttpTest, DeleteRemovesBothFilesOfASide) {
  StartAll();
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  const bridge::JsonValue scan = Json(Post("/api/v1/scan").body);
  // The id stands for a side, not a file: the same id with .png or .bmp appended names its two
  // pictures.
  const std::string id = scan.Member("sides")->items[1].Member("id")->text;
  EXPECT_EQ(Request("DELETE", "/api/v1/pictures/" + id, Port(), WithToken()).status, 204);
  EXPECT_EQ(Get("/api/v1/pictures/" + id + ".png").status, 404);
  EXPECT_EQ(Get("/api/v1/pictures/" + id + ".bmp").status, 404);
  // Deleting the same id again is answered with 404, not with a second 204.
  EXPECT_EQ(Request("DELETE", "/api/v1/pictures/" + id, Port(), WithToken()).status, 404);
  const std::vector<std::string> left = PictureFiles();
  // The other side's BMP and PNG must survive; file names contain their side's id, which the loop
  // below relies on.
  EXPECT_EQ(left.size(), 2u);
  for (const std::string& name : left) EXPECT_EQ(name.find(id), std::string::npos);
}

TEST_F(BridgeHttpTest, SigtermClosesThePortAndRemovesEveryFile) {
  StartAll();
  ASSERT_EQ(Post("/api/v1/port/open").status, 200);
  ASSERT_EQ(Post("/api/v1/scan").status, 200);
  // Both paths are copied while the bridge runs, because they are checked again after it has
  // stopped.
  const std::string folder = bridge_.PictureFolder();
  const std::string tokenFile = bridge_.TokenFile();
  // The mask keeps the nine read, write and execute bits. The folder must be 0700 and the token
  // file 0600, so other users can neither list the pictures nor read the token.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(tokenFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::string output;
  // TearDown calls Stop again after this, so Stop has to bear a second call.
  EXPECT_EQ(bridge_.Stop(&output), 0) << output;
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(tokenFile));
  // The port was closed: another program can open the unit.
  velmora_test::ScratchFolder scratch;
  // Whether the unit could be opened shows in the exit status that ScanWithTool expects; the count
  // follows from the number of sides passed in.
  EXPECT_EQ(ScanWithTool(scratch, 2).size(), 2u);
}

TEST_F(BridgeHttpTest, OpenApiDescribesEveryRoute) {
  StartAll();
  const HttpReply reply = Get("/api/v1/openapi.json");
  ASSERT_EQ(reply.status, 200);
  const bridge::JsonValue api = Json(reply.body);
  EXPECT_EQ(api.Member("openapi")->text.substr(0, 2), "3.");
  const bridge::JsonValue* paths = api.Member("paths");
  ASSERT_NE(paths, nullptr);
  // Each path stands here once, with one method. A second entry for the same path would upset the
  // count compared below.
  const std::vector<std::pair<std::string, std::string>> routes = {{"/api/v1/status", "get"},
                                                                   {"/api/v1/port/open", "post"},
                                                                   {"/api/v1/port/close", "post"},
                                                                   {"/api/v1/scan", "post"},
                                                                   {"/api/v1/pictures/{id}.png", "get"},
                                                                   {"/api/v1/pictures/{id}.bmp", "get"},
                                                                   {"/api/v1/pictures/{id}", "delete"},
                                                                   {"/api/v1/events", "get"},
                                                                   {"/api/v1/openapi.json", "get"}};
  for (const auto& route : routes) {
    const bridge::JsonValue* path = paths->Member(route.first);
    ASSERT_NE(path, nullptr) << route.first;
    EXPECT_NE(path->Member(route.second), nullptr) << route.first << " " << route.second;
  }
  // Every listed path was found above, so equal counts mean that the description holds no others.
  EXPECT_EQ(paths->members.size(), routes.size()) << "no path described that the bridge does not serve";
  // The port is picked anew for each run, so the address in the description has to follow the
  // running bridge.
  EXPECT_EQ(api.Member("servers")->items[0].Member("url")->text,
            "http://127.0.0.1:" + std::to_string(Port()));
}

TEST_F(BridgeHttpTest, ConsoleCarriesTheTokenAndItsPolicy) {
  StartAll();
  const HttpReply page = Get("/");
  ASSERT_EQ(page.status, 200);
  // The page was fetched without a token and hands it out in a content attribute, which is why the
  // headers below matter.
  EXPECT_NE(page.body.find("content=\"" + bridge_.Token() + "\""), std::string::npos);
  // Both this directive and X-Frame-Options forbid framing, so no other site can embed a page that
  // holds the token. Only this part of the policy is matched; its other directives may change
  // freely.
  EXPECT_NE(page.Header("content-security-policy").find("frame-ancestors 'none'"), std::string::npos);
  EXPECT_EQ(page.Header("x-frame-options"), "DENY");
  EXPECT_EQ(page.Header("access-control-allow-origin"), "") << "no other origin may read the page";
  EXPECT_EQ(Get("/console.js").Header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(Get("/console.css").status, 200);
}

}  // namespace
}  // namespace bridge_test
