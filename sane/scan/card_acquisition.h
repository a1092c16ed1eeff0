// Fetching one card from the unit with the device library's own steps, in
// the order its picture operation takes them:
//
//   1. the status: the unit must be idle, with no jammed card and the
//      scan cover down;
//   2. the picture query ESC 'N' 8 and its ready wait (20 polls a second
//      apart: the wait for a card), then the reply's side code, which
//      says one side or two and the requests (acquisition/picture_plan.h);
//   3. for each side: give up if the unit is in its error state, the
//      request, its ready wait (10 polls), the reply with the size, and
//      the picture data into a receive buffer of its own.
//
// Unlike the library's operation it stops at a cancel: between two steps,
// and within the pause between two ready polls (a pause is taken in
// slices of 100 ms). Each second of the wait for a card is reported in
// the debug log. Nothing more is sent to the unit after a failure, whose
// reason is the library's own (status_mapping.h), logged with its text.
#pragma once

#include <atomic>

#include "VelmoraDll.h"
#include "acquisition/receive_buffer.h"
#include "scan/status_mapping.h"

namespace velmora_sane {

constexpr int kMaxSides = 2;

// The received sides of one card; released on destruction.
struct CardPictures {
  int sideCount = 0;  // 0 until the query is answered, then 1 or 2
  device::ReceivedPicture sides[kMaxSides];

  CardPictures() = default;
  CardPictures(const CardPictures&) = delete;
  CardPictures& operator=(const CardPictures&) = delete;
  ~CardPictures() { Release(); }
  void Release();
};

// Fetches the card. On failure every buffer is released, but sideCount
// keeps the sides the query reported. *latestStatus receives the unit's
// last status reply (all zero when none came). The port must be open and
// the caller alone on it.
ScanOutcome AcquireCard(const std::atomic<bool>& cancelRequested, CardPictures* card,
                        DeviceStatus* latestStatus);

}  // namespace velmora_sane
