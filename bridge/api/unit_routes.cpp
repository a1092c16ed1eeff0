// The routes of the unit: status, open, close, and the event stream.
// Open and close run on the unit owner's thread and answer from there; a
// failure gets the HTTP status of the library's reason (502 without one).
#include <cstdlib>
#include <utility>

#include "api/api_answers.h"
#include "api/bridge_api.h"
#include "api/json.h"
#include "api/request_bodies.h"
#include "unit/unit_status.h"

namespace bridge {
namespace {

// Turns four HTTP requests into JSON or an event stream. Status and the event stream are answered
// at once from what the unit, the picture store and the event hub report. Open and close first
// pass RefusedCommand, then RunPortCommand hands the work and the responder to the unit owner.
// Each request must be answered once, so every branch either answers or passes the responder on,
// not both.
std::string BusyMembers(const UnitSnapshot& snapshot) {
  return "\"busy\":" + (snapshot.busy.empty() ? std::string("null") : JsonQuote(snapshot.busy));
}

// The answer to a command that could not even start.
bool RefusedCommand(BridgeApi& api, const HttpRequest& request, HttpResponder& respond) {
  std::string error;
  // True tells the caller that the answer has gone out already, so it must not touch the responder
  // again. The body is checked first: a bad body gets 400 even when the library is missing too.
  if (!IsEmptyCommandBody(request.body, &error)) {
    respond(ErrorAnswer(400, "bad-body", "\"reason\":" + JsonQuote(error)));
    return true;
  }
  const UnitSnapshot snapshot = api.unit.Snapshot();
  if (!snapshot.libraryBound) {
    respond(ErrorAnswer(503, "library-missing", "\"lastError\":" + LastErrorJson(snapshot.lastError)));
    return true;
  }
  return false;
}

void RunPortCommand(BridgeApi& api, const char* name, bool (UnitOwner::*command)(), HttpResponder respond) {
  // The job takes its own copy of the responder, which leaves this one usable if Submit refuses.
  // It holds api by reference, so api must outlive every queued job.
  const bool queued = api.unit.Submit(name, [&api, command, respond] {
    const bool done = (api.unit.*command)();
    const UnitSnapshot after = api.unit.Snapshot();
    const std::string members = "\"portOpen\":" + std::string(after.portOpen ? "true" : "false");
    if (done) return respond(JsonAnswer(200, "{" + members + "}"));
    respond(ErrorAnswer(FailureHttpStatus(after.lastError), after.lastError.code,
                        members + ",\"lastError\":" + LastErrorJson(after.lastError)));
  });
  // This snapshot is taken after the refusal, so the other command may have finished by then; busy
  // is then written as null.
  if (!queued) respond(ErrorAnswer(409, "busy", BusyMembers(api.unit.Snapshot())));
}

}  // namespace

void StatusRoute(BridgeApi& api, const HttpRequest&, HttpResponder respond) {
  // One snapshot supplies all the unit's members, so they describe the same moment. The picture
  // figures and the last event id are read separately.
  const UnitSnapshot snapshot = api.unit.Snapshot();
  JsonObject pictures;
  pictures.Add("count", static_cast<std::int64_t>(api.pictures.Count()))
      .Add("lifetimeSeconds", static_cast<std::int64_t>(api.pictures.LifetimeSeconds()));
  JsonObject body;
  body.Add("libraryBound", snapshot.libraryBound)
      .Add("portOpen", snapshot.portOpen)
      .AddJson("busy", snapshot.busy.empty() ? "null" : JsonQuote(snapshot.busy))
      .AddJson("status", snapshot.statusKnown ? StatusJson(snapshot.status) : "null")
      .AddJson("lastError", LastErrorJson(snapshot.lastError))
      .AddJson("pictures", pictures.Text())
      .Add("lastEventId", static_cast<std::int64_t>(api.events.LastId()));
  respond(JsonAnswer(200, body.Text()));
}

void OpenPortRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond) {
  if (!RefusedCommand(api, request, respond))
    RunPortCommand(api, "open", &UnitOwner::OpenPort, std::move(respond));
}

void ClosePortRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond) {
  if (!RefusedCommand(api, request, respond))
    RunPortCommand(api, "close", &UnitOwner::ClosePort, std::move(respond));
}

void EventsRoute(BridgeApi& api, const HttpRequest& request, HttpResponder respond) {
  std::uint64_t after = 0;
  const std::string* lastEventId = request.Header("last-event-id");
  HttpResponse response;
  // A missing or unreadable id starts the stream at the present, while a readable 0 replays all
  // the events still held.
  if (lastEventId != nullptr && ParseEventId(*lastEventId, &after)) {
    response.events = api.events.Subscribe(after);
  } else {
    response.events = api.events.SubscribeFromNow();
  }
  response.Set("Content-Type", "text/event-stream");
  respond(std::move(response));
}

}  // namespace bridge
