// The bridge's HTTP API and console: every request passes the guards
// (guards/request_guards.h), then goes to its route; every answer carries
// the headers that keep other pages from framing, sniffing or caching it,
// and the CORS headers when a listed origin asked.
//
//   GET    /                           the operator console
//   GET    /console.css, /console.js   its style and script
//   GET    /api/v1/status              port, status, command running, last error
//   POST   /api/v1/port/open           opens the port and starts the monitor
//   POST   /api/v1/port/close          stops the monitor and closes the port
//   POST   /api/v1/scan                reads the card: {"threshold": 0-255}
//   GET    /api/v1/pictures/{id}.png   a side's picture (also .bmp)
//   DELETE /api/v1/pictures/{id}       deletes a side's picture
//   GET    /api/v1/events              Server-Sent Events
//   GET    /api/v1/openapi.json        the OpenAPI description
//
// Paths are matched exactly as sent, undecoded; a picture id must be 32
// lower-case hex digits, so "..", "%2F" and the like match nothing (404).
#pragma once

#include <string>

#include "events/event_hub.h"
#include "guards/request_guards.h"
#include "http/http_message.h"
#include "pictures/picture_store.h"
#include "unit/unit_owner.h"

namespace bridge {

struct BridgeApi {
  UnitOwner& unit;
  PictureStore& pictures;
  EventHub& events;
  GuardSettings guards;
  unsigned port = 0;
};

void HandleBridgeRequest(BridgeApi& api, const HttpRequest& request, HttpResponder respond);

// The routes, each answering once through respond.
void StatusRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond);
void OpenPortRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond);
void ClosePortRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond);
void ScanRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond);
void EventsRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond);
// Paths under /api/v1/pictures/; false when the path names no picture form.
bool PictureRoute(BridgeApi& api, const std::string& path, const HttpRequest& request, HttpResponder respond);

}  // namespace bridge
