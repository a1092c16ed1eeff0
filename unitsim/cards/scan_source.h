// The scanning side of the simulated unit, apart from its transport: what
// the unit does with a command packet, whether a picture reply waits on
// pipe 3 (the ready bit of the status reply), and what each read of pipe 3
// delivers. The transport and status handling (SimulatedUnit) call it and
// know nothing of pictures.
//
// EmptyScanSource is a unit with no card: it ignores every command, never
// raises the ready bit and delivers nothing on pipe 3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/unit_panel.h"

namespace unitsim {

// When an answer leaves the unit: at once, late, never (the host waits in
// vain), or half of it and then nothing more on that connection.
struct AnswerTiming {
  std::uint32_t delayMilliseconds = 0;
  bool never = false;
  bool halfThenNothing = false;
};

// One answer to a read of pipe 3.
struct DataReply {
  bool failed = false;              // the transfer fails (no bytes)
  std::vector<std::uint8_t> bytes;  // at most the count asked for; more is cut off
  bool unplugAfter = false;         // the unit is unplugged once this answer is given
  AnswerTiming timing{};
};

// The transfers whose answers a source may hold back.
enum class AnswerKind { kCommand, kStatus, kData };

class ScanSource {
 public:
  virtual ~ScanSource() = default;
  // A command packet ESC 'N' requestCode arrived on the device.
  virtual void OnCommand(std::uint8_t requestCode) = 0;
  // Byte 6 bit 0 of the status reply.
  virtual bool PictureReplyReady() = 0;
  // One IN transfer of up to count bytes on pipe 3.
  virtual DataReply ReadDataPipe(std::uint32_t count) = 0;
  // The unit was unplugged: whatever was under way is lost.
  virtual void OnUnplugged() {}
  // A status read arrived: the source may move the panel's state code (a
  // card being fed and scanned) before the reply is built; false fails the
  // read.
  virtual bool OnStatusRead(UnitPanel& /*panel*/) { return true; }
  // When the answer to a transfer of this kind leaves the unit (pipe 3's
  // answers carry their own timing as well).
  virtual AnswerTiming TimingOf(AnswerKind /*kind*/) { return {}; }
  // An operator command the unit itself does not know; true when the
  // source took it, with its answer line in *reply.
  virtual bool ApplyControlCommand(const std::string& /*line*/, UnitPanel& /*panel*/,
                                   std::string* /*reply*/) {
    return false;
  }
};

class EmptyScanSource : public ScanSource {
 public:
  void OnCommand(std::uint8_t) override {}
  bool PictureReplyReady() override { return false; }
  DataReply ReadDataPipe(std::uint32_t) override { return DataReply{}; }
};

}  // namespace unitsim
