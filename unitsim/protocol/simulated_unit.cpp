// Sessions, transfers and the operator's plug of the simulated unit.
#include "protocol/simulated_unit.h"

#include <algorithm>

#include "protocol/command_packet.h"
#include "protocol/status_reply.h"

namespace unitsim {
namespace {

constexpr std::uint8_t kDeviceEndpoint = 0;
constexpr std::uint8_t kPipe1 = '1';
constexpr std::uint8_t kStatusPipe = '2';
constexpr std::uint8_t kDataPipe = '3';

bool IsKnownEndpoint(std::uint8_t endpoint) {
  return endpoint == kDeviceEndpoint || endpoint == kPipe1 || endpoint == kStatusPipe ||
         endpoint == kDataPipe;
}

DataReply Failed() {
  DataReply reply;
  reply.failed = true;
  return reply;
}

}  // namespace

OpenOutcome SimulatedUnit::Open(std::uint8_t endpoint, SessionId* session) {
  *session = kNoSession;
  if (!panel_.pluggedIn || !IsKnownEndpoint(endpoint)) return OpenOutcome::kAbsent;
  if (IsHeld(endpoint)) return OpenOutcome::kBusy;
  *session = nextSession_++;
  sessions_[*session] = Session{endpoint};
  return OpenOutcome::kAccepted;
}

void SimulatedUnit::Close(SessionId session) { sessions_.erase(session); }

OutOutcome SimulatedUnit::Out(SessionId session, const std::uint8_t* bytes, std::size_t count) {
  OutOutcome outcome;
  auto found = sessions_.find(session);
  if (found == sessions_.end() || found->second.endpoint != kDeviceEndpoint) {
    outcome.failed = true;
    return outcome;
  }
  CommandPacket packet;
  if (ParseCommandPacket(bytes, count, &packet)) scanSource_.OnCommand(packet.requestCode);
  outcome.accepted = static_cast<std::uint32_t>(count);
  outcome.timing = scanSource_.TimingOf(AnswerKind::kCommand);
  return outcome;
}

DataReply SimulatedUnit::In(SessionId session, std::uint32_t count) {
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return Failed();
  switch (found->second.endpoint) {
    case kStatusPipe: {
      if (!scanSource_.OnStatusRead(panel_)) return Failed();
      const StatusReply status = BuildStatusReply(panel_, scanSource_.PictureReplyReady());
      DataReply reply;
      reply.bytes.assign(status.begin(), status.begin() + std::min<std::size_t>(count, status.size()));
      reply.timing = scanSource_.TimingOf(AnswerKind::kStatus);
      return reply;
    }
    case kDataPipe: {
      DataReply reply = scanSource_.ReadDataPipe(count);
      if (reply.failed) reply.bytes.clear();
      if (reply.bytes.size() > count) reply.bytes.resize(count);
      if (reply.unplugAfter) Unplug();
      return reply;
    }
    default:
      return Failed();
  }
}

void SimulatedUnit::Unplug() {
  panel_.pluggedIn = false;
  sessions_.clear();
  scanSource_.OnUnplugged();
}

void SimulatedUnit::Replug() { panel_.pluggedIn = true; }

bool SimulatedUnit::IsHeld(std::uint8_t endpoint) const {
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [endpoint](const auto& session) { return session.second.endpoint == endpoint; });
}

}  // namespace unitsim
