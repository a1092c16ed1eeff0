// The picture routes: GET {id}.png and {id}.bmp, DELETE {id}. The id is
// checked to be 32 lower-case hex digits and then only looked up in the
// store's table; the store alone makes file names.
#include <utility>

#include "api/api_answers.h"
#include "api/bridge_api.h"

namespace bridge {
namespace {

bool SplitPictureName(const std::string& name, std::string* id, PictureFormat* format) {
  const std::size_t dot = name.find('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  if (extension == ".png") {
    *format = PictureFormat::kPng;
  } else if (extension == ".bmp") {
    *format = PictureFormat::kBmp;
  } else {
    return false;
  }
  *id = name.substr(0, dot);
  return PictureStore::IsPictureId(*id);
}

}  // namespace

bool PictureRoute(BridgeApi& api, const std::string& path, const HttpRequest& request,
                  HttpResponder respond) {
  if (request.method == "DELETE") {
    if (!PictureStore::IsPictureId(path)) return false;
    if (!api.pictures.Remove(path)) {
      respond(ErrorAnswer(404, "no-such-picture"));
    } else {
      HttpResponse response;
      response.status = 204;
      respond(std::move(response));
    }
    return true;
  }
  std::string id;
  PictureFormat format;
  if (request.method != "GET" || !SplitPictureName(path, &id, &format)) return false;
  HttpResponse response;
  if (!api.pictures.Read(id, format, &response.body)) {
    respond(ErrorAnswer(404, "no-such-picture"));
    return true;
  }
  const char* extension = format == PictureFormat::kPng ? ".png" : ".bmp";
  response.Set("Content-Type", format == PictureFormat::kPng ? "image/png" : "image/bmp");
  response.Set("Content-Disposition", std::string("inline; filename=\"") + id + extension + "\"");
  respond(std::move(response));
  return true;
}

}  // namespace bridge
