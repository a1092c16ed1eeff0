// A scan source for the unit's tests: records the commands it is given,
// raises the ready bit when told, and answers pipe 3 reads from a queue.
#pragma once

#include <deque>
#include <vector>

#include "cards/scan_source.h"

namespace unitsim_test {

class RecordingScanSource : public unitsim::ScanSource {
 public:
  void OnCommand(std::uint8_t requestCode) override { commands.push_back(requestCode); }
  bool PictureReplyReady() override { return ready; }
  unitsim::DataReply ReadDataPipe(std::uint32_t count) override {
    counts.push_back(count);
    if (replies.empty()) return {};
    unitsim::DataReply reply = replies.front();
    replies.pop_front();
    return reply;
  }
  void OnUnplugged() override { ++unplugs; }

  std::vector<std::uint8_t> commands;
  std::vector<std::uint32_t> counts;
  std::deque<unitsim::DataReply> replies;
  bool ready = false;
  int unplugs = 0;
};

}  // namespace unitsim_test
