// The bridge's events (status changes, a card inserted, the port opened
// and closed, scans started and finished), numbered in the order they
// happen, for the Server-Sent Events of /api/v1/events.
//
// The hub keeps the newest kKeptEvents, so a client that reconnects with
// the id of the last event it saw (Last-Event-ID) gets every event it
// missed; a client that missed more gets an "events-lost" event first,
// naming the first id it will not see, then the events the hub still
// holds. Any thread may publish; a subscription is woken through the wake
// function of its EventStream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "http/http_message.h"

namespace bridge {

class EventHub {
 public:
  static constexpr std::size_t kKeptEvents = 512;

  EventHub();
  ~EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Adds an event; data is a JSON text on one line.
  void Publish(const std::string& name, const std::string& data);
  // The id of the newest event, 0 before the first.
  std::uint64_t LastId() const;

  // A stream of the events after the one numbered `after` (0: every event
  // still held; an id from the future, as from a bridge that ran before
  // this one: the events from now on).
  std::shared_ptr<EventStream> Subscribe(std::uint64_t after);
  // A stream of the events from now on.
  std::shared_ptr<EventStream> SubscribeFromNow();

  // Ends every stream (the bridge stops): their connections close.
  void EndStreams();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace bridge
