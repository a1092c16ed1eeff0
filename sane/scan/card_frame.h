// One frame of a batch: one side of the card as a frontend reads it, 8-bit
// grey rows of `width` bytes without gaps. With deskew on the side is
// first prepared by the device library (in its receive buffer, rows of
// BMP stride); with deskew off it is the unit's picture as received. The
// frame's size is known before any byte of it is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sane/sane.h>

#include "acquisition/receive_buffer.h"
#include "options/card_options.h"
#include "scan/status_mapping.h"

namespace velmora_sane {

struct CardFrame {
  const unsigned char* rows = nullptr;  // nullptr: no frame
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // bytes from one row to the next in rows

  std::uint64_t ByteCount() const { return std::uint64_t(width) * std::uint64_t(height); }
};

// Makes the frame of a received side; the side's buffer must outlive the
// frame. Deskew on prepares the side in place, so a side is made into a
// frame once. A side that cannot be prepared fails at
// ScanStep::kPreparation with the library's reason (logged with its text:
// which stage found no card, Scalio's failure, ...).
ScanOutcome MakeCardFrame(device::ReceivedPicture* side, const CardSettings& settings, CardFrame* frame);

// Copies count bytes of the frame's gapless rows, from byte `offset` on
// (offset + count at most ByteCount()).
void CopyFrameBytes(const CardFrame& frame, std::uint64_t offset, unsigned char* out, std::size_t count);

// The SANE parameters of a frame, or the estimate before one is made: a
// card of the standard ID-1 size (85.60 x 53.98 mm) at the resolution.
SANE_Parameters FrameParameters(const CardFrame& frame);
SANE_Parameters EstimatedParameters(int dotsPerInch);

}  // namespace velmora_sane
