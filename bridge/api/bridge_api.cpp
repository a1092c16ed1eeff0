// Dispatch of the API (bridge_api.h): guards, the route table, the console
// and the OpenAPI text, and the headers every answer carries.
#include "api/bridge_api.h"

#include <utility>

#include "api/api_answers.h"
#include "api/openapi.h"
#include "console/console_assets.h"

namespace bridge {
namespace {

// Uses of this and the placeholder below take sizeof minus 1, to leave out the terminating zero.
constexpr char kPicturesPrefix[] = "/api/v1/pictures/";
constexpr char kTokenPlaceholder[] = "{{VELMORA_TOKEN}}";

// The console's own policy: its script and style from the bridge only, no
// frames around it, no forms or links sending data elsewhere.
constexpr char kConsolePolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// The fallback for answers that set no policy of their own: it lets them load nothing.
constexpr char kDataPolicy[] = "default-src 'none'; frame-ancestors 'none'";

using RouteHandler = void (*)(BridgeApi&, const HttpRequest&, HttpResponder);

struct RouteEntry {
  const char* method;
  const char* path;
  RouteHandler route;
};

void ConsoleRoute(BridgeApi& api, const HttpRequest&, HttpResponder respond) {
  // The console reads the token from its own page: only a page of the
  // bridge's own origin can read this answer (no CORS for it, no frames).
  std::string page = kConsoleHtml;
  // Only the first placeholder is replaced, and in a copy, so the shared page text keeps it for
  // the next request.
  const std::size_t at = page.find(kTokenPlaceholder);
  if (at != std::string::npos) page.replace(at, sizeof kTokenPlaceholder - 1, api.guards.token);
  HttpResponse response;
  response.Set("Content-Type", "text/html; charset=utf-8");
  response.Set("Content-Security-Policy", kConsolePolicy);
  response.body = std::move(page);
  respond(std::move(response));
}

void ConsoleFile(const char* type, const char* text, HttpResponder& respond) {
  HttpResponse response;
  response.Set("Content-Type", type);
  response.body = text;
  respond(std::move(response));
}

void StyleRoute(BridgeApi&, const HttpRequest&, HttpResponder respond) {
  ConsoleFile("text/css; charset=utf-8", kConsoleCss, respond);
}

void ScriptRoute(BridgeApi&, const HttpRequest&, HttpResponder respond) {
  ConsoleFile("text/javascript; charset=utf-8", kConsoleJs, respond);
}

void OpenApiRoute(BridgeApi& api, const HttpRequest&, HttpResponder respond) {
  // Built anew for each request because the text depends on the bridge's port.
  respond(JsonAnswer(200, OpenApiText(api.port)));
}

// A path may appear again with another method, since Dispatch keeps searching after a method
// mismatch.
constexpr RouteEntry kRoutes[] = {
    {"GET", "/", ConsoleRoute},
    {"GET", "/console.css", StyleRoute},
    {"GET", "/console.js", ScriptRoute},
    {"GET", "/api/v1/status", StatusRoute},
    {"POST", "/api/v1/port/open", OpenPortRoute},
    {"POST", "/api/v1/port/close", ClosePortRoute},
    {"POST", "/api/v1/scan", ScanRoute},
    {"GET", "/api/v1/events", EventsRoute},
    {"GET", "/api/v1/openapi.json", OpenApiRoute},
};

// Runs on the finished response, just before it is sent, so it can see which headers the route has
// set.
void AddCommonHeaders(const GuardVerdict& verdict, HttpResponse* response) {
  response->Set("X-Content-Type-Options", "nosniff");
  response->Set("Cache-Control", "no-store");
  response->Set("Referrer-Policy", "no-referrer");
  response->Set("X-Frame-Options", "DENY");
  response->Set("Cross-Origin-Resource-Policy", "same-origin");
  bool hasPolicy = false;
  for (const HttpHeader& header : response->headers)
    hasPolicy = hasPolicy || header.name == "Content-Security-Policy";
  // Adding the strict policy to the console page as well would block its script and style. The
  // name comparison above is case-sensitive, so routes must spell the header exactly this way.
  if (!hasPolicy) response->Set("Content-Security-Policy", kDataPolicy);
  if (!verdict.corsOrigin.empty()) AddCorsHeaders(verdict.corsOrigin, response);
}

void Dispatch(BridgeApi& api, const HttpRequest& request, HttpResponder respond) {
  // Without a '?' find gives npos and substr keeps the whole target; "/api/v1/status?x=1" becomes
  // "/api/v1/status".
  const std::string path = request.target.substr(0, request.target.find('?'));
  bool pathKnown = false;
  for (const RouteEntry& entry : kRoutes) {
    if (path != entry.path) continue;
    if (request.method == entry.method) return entry.route(api, request, std::move(respond));
    // Remembered so that POST /api/v1/status ends as 405, while a path found nowhere ends as 404.
    pathKnown = true;
  }
  // A path shorter than the prefix simply compares unequal. respond is copied here rather than
  // moved, because it is still needed below when PictureRoute returns false.
  if (path.compare(0, sizeof kPicturesPrefix - 1, kPicturesPrefix) == 0 &&
      PictureRoute(api, path.substr(sizeof kPicturesPrefix - 1), request, respond)) {
    return;
  }
  respond(pathKnown ? ErrorAnswer(405, "method-not-allowed") : ErrorAnswer(404, "not-found"));
}

}  // namespace

// Wraps respond before anything is answered, so that refusals and preflights get the common
// headers just as routed answers do. The wrapper holds its own copy of the verdict and owns
// respond, so a route may keep it and answer after this function has returned.
void HandleBridgeRequest(BridgeApi& api, const HttpRequest& request, HttpResponder respond) {
  const GuardVerdict verdict = CheckRequest(api.guards, request);
  HttpResponder finish = [verdict, respond = std::move(respond)](HttpResponse response) {
    AddCommonHeaders(verdict, &response);
    respond(std::move(response));
  };
  // Tested before pass, so a preflight is answered here with an empty 204 and never reaches a
  // route.
  if (verdict.preflight) {
    HttpResponse response;
    response.status = 204;
    AddPreflightHeaders(verdict.corsOrigin, request, &response);
    return finish(std::move(response));
  }
  if (!verdict.pass) return finish(ErrorAnswer(verdict.status, verdict.code));
  Dispatch(api, request, std::move(finish));
}

}  // namespace bridge
