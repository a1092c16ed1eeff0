// The steps of the picture exchange with the unit:
//
//   SendPictureRequest    the 3-byte packet ESC 'N' request code
//   WaitForPictureReply   polls the ready bit of the status reply on pipe 2,
//                         one second apart (PollPictureReply: one poll)
//   ReadPictureReply      the 6-byte reply on pipe 3: width and height
//                         (16 bits each, low byte first) and the side code
//
// Every status reply read while waiting is kept in the library's status
// record, so that the acquisition sees the unit's latest state.
#pragma once

#include <cstdint>

#include "VelmoraDll.h"

namespace device {

constexpr int kPictureQueryReadyPolls = 20;
constexpr int kPictureRequestReadyPolls = 10;
constexpr std::uint32_t kReadyPollPauseMilliseconds = 1000;

struct PictureReply {
  int width;
  int height;
  std::uint8_t sideCode;
};

bool SendPictureRequest(std::uint8_t requestCode);

// One ready poll, without the pause: reads a status reply, decodes it into
// *latestStatus and tells whether its ready bit is set. kReadFailed when
// the read delivered nothing (*latestStatus untouched).
enum class ReadyPoll { kReady, kNotReady, kReadFailed };
ReadyPoll PollPictureReply(DeviceStatus* latestStatus);

// What a ready wait does after each poll without the bit. The library's own
// wait pauses one second; a caller that can be cancelled pauses in slices
// of its own and ends the wait when asked to, and may show the wait's
// progress. pollsDone counts the polls so far (1 to polls).
class ReadyPollPacer {
 public:
  // The pause before the next poll; false ends the wait at once.
  virtual bool PauseAfterPoll(int pollsDone, int polls) = 0;

 protected:
  ~ReadyPollPacer() = default;
};

// True at the first of up to `polls` status replies with the ready bit set;
// each reply without it is followed by a pause of one second. False when no
// poll showed the bit, or at once when a status read fails. Each reply read
// is decoded into *latestStatus. requestCode names the request waited for
// in the reason noted.
bool WaitForPictureReply(std::uint8_t requestCode, int polls, DeviceStatus* latestStatus);

// The same with the pacer's pauses. A wait that the pacer ends returns
// false with no reason noted: the caller knows why it ended it.
bool WaitForPictureReply(std::uint8_t requestCode, int polls, DeviceStatus* latestStatus,
                         ReadyPollPacer& pacer);

// False when the reply read delivers nothing (twice). Without a request
// code, the reason says "the request".
bool ReadPictureReply(std::uint8_t requestCode, PictureReply* reply);
bool ReadPictureReply(PictureReply* reply);

// "request 2 (the single picture)": a request code in words, for messages;
// kUnnamedRequest reads "the request".
constexpr std::uint8_t kUnnamedRequest = 0xFF;
constexpr int kRequestTextBytes = 48;
void DescribeRequest(std::uint8_t requestCode, char (&text)[kRequestTextBytes]);

}  // namespace device
