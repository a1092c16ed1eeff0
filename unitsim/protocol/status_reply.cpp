// Building the status reply from the operator's panel and the ready bit.
#include "protocol/status_reply.h"

namespace unitsim {

StatusReply BuildStatusReply(const UnitPanel& panel, bool pictureReplyReady) {
  StatusReply reply{};
  reply[0] = panel.stateCode;
  reply[1] = panel.conditionFlags;
  if (pictureReplyReady) reply[kReadyByte] |= kReadyBit;
  return reply;
}

}  // namespace unitsim
