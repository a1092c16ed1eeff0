// The faults the simulated unit can be told to show, each on or off:
//
//   never-ready         the ready bit never rises after a command
//   status-fails        status reads fail while a reply is awaited
//   empty-reply         the query and picture replies deliver 0 bytes
//   short-data          the picture data stops after half its bytes
//   zero-width          the picture reply says width 0
//   zero-height         the picture reply says height 0
//   huge-size           the picture reply says 65535 x 32767 (the largest
//                       picture whose data fits one 2 GiB read)
//   unplug-mid-picture  the cable comes out when the picture data is read:
//                       that read fails and the names no longer open
//   stops-replying      no transfer gets an answer any more (the unit has
//                       hung): the host waits in vain
//   late-replies        every answer comes the reply delay late (the
//                       card reader's replyDelayMilliseconds)
//   half-reply          the picture data stops after half its bytes, in
//                       the middle of the answer, and nothing more comes
#pragma once

#include <string>

namespace unitsim {

enum class UnitFault {
  kNeverReady,
  kStatusFails,
  kEmptyReply,
  kShortData,
  kZeroWidth,
  kZeroHeight,
  kHugeSize,
  kUnplugMidPicture,
  kStopsReplying,
  kLateReplies,
  kHalfReply,
};

constexpr int kUnitFaultCount = 11;

struct UnitFaults {
  bool on[kUnitFaultCount] = {};

  bool Has(UnitFault fault) const { return on[static_cast<int>(fault)]; }
  void Set(UnitFault fault, bool value) { on[static_cast<int>(fault)] = value; }
};

const char* FaultName(UnitFault fault);
// False for a name that is no fault.
bool ParseFaultName(const std::string& name, UnitFault* fault);
// The names of all faults, separated by spaces.
std::string AllFaultNames();
// The names of the faults that are on, or "none".
std::string DescribeFaults(const UnitFaults& faults);

}  // namespace unitsim
