// The simulated unit's protocol handling, independent of how the host
// reaches it: sessions on the device and its pipes, the status reply on
// pipe 2, command packets on the device, pipe 3 handed to the scan source.
//
// A session is one open name. Each endpoint (the device, pipes 1 to 3) is
// held by at most one session (share mode 0). Unplugging ends every
// session: their transfers fail from then on and their endpoints are free,
// and nothing opens until the unit is plugged in again.
//
// Endpoints and what they answer:
//   device   writes: command packets (anything else is accepted and
//            ignored); reads fail
//   pipe 1   opens; reads and writes fail
//   pipe 2   reads: the status reply of that moment, cut to the count asked
//            for; writes fail
//   pipe 3   reads: the scan source's answer; writes fail
// Every answer carries the scan source's timing (AnswerTiming): the
// transport holds it back as that says.
// Not thread-safe: one thread drives a unit.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "cards/scan_source.h"
#include "protocol/unit_panel.h"

namespace unitsim {

enum class OpenOutcome { kAccepted, kBusy, kAbsent };

struct OutOutcome {
  bool failed = false;
  std::uint32_t accepted = 0;
  AnswerTiming timing{};
};

using SessionId = int;
constexpr SessionId kNoSession = -1;

class SimulatedUnit {
 public:
  explicit SimulatedUnit(ScanSource& scanSource) : scanSource_(scanSource) {}

  // endpoint: 0 for the device, else the pipe character ('1', '2', '3').
  // *session receives the new session when the outcome is kAccepted.
  OpenOutcome Open(std::uint8_t endpoint, SessionId* session);
  void Close(SessionId session);
  OutOutcome Out(SessionId session, const std::uint8_t* bytes, std::size_t count);
  DataReply In(SessionId session, std::uint32_t count);

  ScanSource& Source() { return scanSource_; }
  UnitPanel& Panel() { return panel_; }
  const UnitPanel& Panel() const { return panel_; }
  void Unplug();
  void Replug();
  bool IsHeld(std::uint8_t endpoint) const;

 private:
  struct Session {
    std::uint8_t endpoint;
  };

  ScanSource& scanSource_;
  UnitPanel panel_;
  std::map<SessionId, Session> sessions_;  // live sessions only
  SessionId nextSession_ = 1;
};

}  // namespace unitsim
