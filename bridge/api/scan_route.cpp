// POST /api/v1/scan: one ReadPictureDataToBmp on the unit owner's thread
// into a file of random name in the private folder; each side the library
// wrote is then adopted by the picture store under an id of its own. A
// failed scan leaves no file behind. Events: "scan-started", then
// "scan-finished" with ok, the picture mode and the number of sides, or
// the error code and the name of the library's reason. A failure's HTTP
// status is its reason's (unit/device_error.h; 409 for a closed port).
#include <utility>
#include <vector>

#include "api/api_answers.h"
#include "api/bridge_api.h"
#include "api/json.h"
#include "api/request_bodies.h"
#include "unit/device_error.h"

namespace bridge {
namespace {

constexpr char kPicturesPath[] = "/api/v1/pictures/";

// The files the device library writes for a name ending in ".bmp": the
// name itself for one picture, else the name less ".bmp" with "-0" and
// "-1".
std::vector<std::string> WrittenFiles(const std::string& name, int pictureMode) {
  if (pictureMode == 1) return {name};
  const std::string base = name.substr(0, name.size() - 4);
  return {base + "-0.bmp", base + "-1.bmp"};
}

std::string SideJson(const StoredPicture& picture, std::uint32_t lifetimeSeconds) {
  const std::string url = kPicturesPath + picture.id;
  return JsonObject()
      .Add("side", picture.side)
      .Add("id", picture.id)
      .Add("width", static_cast<std::int64_t>(picture.width))
      .Add("height", static_cast<std::int64_t>(picture.height))
      .Add("png", url + ".png")
      .Add("bmp", url + ".bmp")
      .Add("expiresInSeconds", static_cast<std::int64_t>(lifetimeSeconds))
      .Text();
}

HttpResponse ScanFailed(BridgeApi& api, const std::string& name) {
  for (const std::string& file : WrittenFiles(name, 1)) api.pictures.DeleteWritten(file);
  for (const std::string& file : WrittenFiles(name, 2)) api.pictures.DeleteWritten(file);
  const LastError error = api.unit.Snapshot().lastError;
  JsonObject finished;
  finished.Add("ok", false).Add("error", error.code);
  if (error.deviceCode >= 0) finished.Add("deviceError", DeviceErrorName(error.deviceCode));
  api.events.Publish("scan-finished", finished.Text());
  const int status = error.code == "port-closed" ? 409 : FailureHttpStatus(error);
  return ErrorAnswer(status, error.code, "\"lastError\":" + LastErrorJson(error));
}

HttpResponse RunScan(BridgeApi& api, const ScanRequest& request) {
  const std::string name = PictureStore::NewScanFileName();
  if (name.empty()) return ErrorAnswer(500, "no-random-name");
  api.events.Publish("scan-started", JsonObject().Add("threshold", request.threshold).Text());
  int pictureMode = 0;
  if (!api.unit.ReadPictures(name, request.threshold, &pictureMode)) return ScanFailed(api, name);
  const std::vector<std::string> files = WrittenFiles(name, pictureMode);
  std::string sides;
  std::vector<std::string> adopted;
  for (std::size_t side = 0; side < files.size(); ++side) {
    StoredPicture picture;
    std::string why;
    if (!api.pictures.Adopt(files[side], static_cast<int>(side), &picture, &why)) {
      for (const std::string& id : adopted) api.pictures.Remove(id);
      LastError error;
      error.code = "picture-unreadable";
      error.call = "ReadPictureDataToBmp";
      error.result = 1;
      api.unit.ReportError(error);
      return ScanFailed(api, name);
    }
    adopted.push_back(picture.id);
    sides += (sides.empty() ? "" : ",") + SideJson(picture, api.pictures.LifetimeSeconds());
  }
  api.events.Publish("scan-finished", JsonObject()
                                          .Add("ok", true)
                                          .Add("pictureMode", pictureMode)
                                          .Add("sides", static_cast<int>(files.size()))
                                          .Text());
  return JsonAnswer(200,
                    JsonObject().Add("pictureMode", pictureMode).AddJson("sides", "[" + sides + "]").Text());
}

}  // namespace

void ScanRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond) {
  ScanRequest scan;
  std::string error;
  if (!ParseScanRequest(request.body, &scan, &error)) {
    return respond(ErrorAnswer(400, "bad-body", "\"reason\":" + JsonQuote(error)));
  }
  const UnitSnapshot snapshot = api.unit.Snapshot();
  if (!snapshot.libraryBound) {
    return respond(ErrorAnswer(503, "library-missing", "\"lastError\":" + LastErrorJson(snapshot.lastError)));
  }
  const bool queued = api.unit.Submit("scan", [&api, scan, respond] { respond(RunScan(api, scan)); });
  if (!queued) {
    const std::string busy = api.unit.Snapshot().busy;
    respond(ErrorAnswer(409, "busy", "\"busy\":" + (busy.empty() ? std::string("null") : JsonQuote(busy))));
  }
}

}  // namespace bridge
