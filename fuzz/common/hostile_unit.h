// The hostile unit of the fuzz targets that drive the device library's
// exchange (hostile_unit, sane_hostile_unit): the fuzz input answers every
// transfer of the exchange as it happens, through the scripted unit's read
// handlers on pipes 2 and 3 (the header of hostile_unit_fuzzer.cpp tells
// the classes of answer). Any read may come late (within its time limit
// or beyond it), never, or stop half way, on the scripted unit's virtual
// clock. Values are offset so that an input of zeros is a well-behaved
// unit with an upright card (idle, ready at the first poll, one side of
// 324 x 324, whose two thirds Scalio takes in its exact three-halves
// step, as it does for the unit's own pictures).
//
// Sizes whose data would take more than 256 KiB, yet lie within the size
// ceiling the library accepts, are cut down in the replies (a run must
// stay small: the picture is scaled and deskewed under the sanitizers);
// sizes beyond it, which the library must refuse, are kept.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Carvell.h"
#include "Scalio.h"
#include "acquisition/receive_buffer.h"
#include "common/fuzz_input.h"
#include "platform/testing/scripted_unit.h"

namespace fuzzing {

using platform::testing::ReadReply;
using platform::testing::ScriptedUnit;

constexpr uint64_t kMaxPictureDataBytes = 256u << 10;

// Offsets that make zero bytes a well-behaved unit.
const uint8_t kStatusDefault[8] = {0, 0, 0, 0, 0, 0, 0x01, 0};          // idle, ready
const uint8_t kReplyDefault[6] = {0x44, 0x01, 0x44, 0x01, 0x01, 0x00};  // 324 x 324, one side

// The kit's own image libraries, linked in, as the scripted unit's fake
// modules offer them.
inline std::map<std::string, void*> ScalioSymbols() {
  return {{"ScalioFileMode", reinterpret_cast<void*>(&ScalioFileMode)}};
}
inline std::map<std::string, void*> CarvellSymbols() {
  return {{"Carvell", reinterpret_cast<void*>(&Carvell)},
          {"CarvellEx", reinterpret_cast<void*>(&CarvellEx)},
          {"CarvellGetLastError", reinterpret_cast<void*>(&CarvellGetLastError)}};
}

struct HostileUnit {
  HostileUnit(FuzzInput& input, ScriptedUnit& scripted) : in(input), unit(scripted) {}

  // Plugs the scripted unit in as unit 0, with the image libraries linked
  // in, and answers its status and data pipes from the input.
  void ServeAsUnitZero() {
    unit.AttachUnit('0');
    unit.AddFakeLibrary("Scalio.dll", ScalioSymbols());
    unit.AddFakeLibrary("Carvell.dll", CarvellSymbols());
    unit.SetReadHandler(ScriptedUnit::PipeName('0', '2'), [this](uint32_t count) { return Status(count); });
    unit.SetReadHandler(ScriptedUnit::PipeName('0', '3'), [this](uint32_t count) { return Data(count); });
  }

  ReadReply Status(uint32_t count) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[i] = in.TakeU8() ^ kStatusDefault[i];
    return Shaped(in.TakeU8(), std::move(bytes), count);
  }

  ReadReply Data(uint32_t count) {
    const uint8_t shape = in.TakeU8();
    if (count == 6) {
      std::vector<uint8_t> bytes(6);
      for (int i = 0; i < 6; ++i) bytes[i] = in.TakeU8() ^ kReplyDefault[i];
      KeepSizeSmall(bytes);
      width = bytes[0] | bytes[1] << 8;
      height = bytes[2] | bytes[3] << 8;
      return Shaped(shape, std::move(bytes), count);
    }
    return Shaped(shape, PictureData(shape, count), count);
  }

  // Class byte, low 4 bits: 3 the whole answer, then the unit is unplugged;
  // 4 a 0-byte read; 5 a failing read; 6 a short read; 7 a failing read
  // that delivered bytes; 8 no answer; 9 the whole answer, late by up to
  // 6.5 s (the base limit is 5 s); 10 part of the answer, then nothing;
  // any other value the whole answer.
  ReadReply Shaped(uint8_t shape, std::vector<uint8_t> bytes, uint32_t count) {
    switch (shape & 0x0F) {
      case 3:
        unit.SetUnplugged(true);
        return ReadReply::Bytes(std::move(bytes));
      case 4:
        return ReadReply::Empty();
      case 5:
        return ReadReply::Failure();
      case 6: {
        const size_t whole = count < bytes.size() ? count : bytes.size();
        bytes.resize(whole > 0 ? in.TakeU16() % whole : 0);
        return ReadReply::Bytes(std::move(bytes));
      }
      case 7:
        return ReadReply::FailureAfter(std::move(bytes));
      case 8:
        return ReadReply::Never();
      case 9:
        return ReadReply::Late(std::move(bytes), in.TakeU16() / 10u);
      case 10:
        bytes.resize(bytes.size() / 2);
        return ReadReply::PartThenNothing(std::move(bytes));
      default:
        return ReadReply::Bytes(std::move(bytes));
    }
  }

  // The picture: gapless rows of the replied size, a card on the scanner's
  // background (class bit 4 clear) or the input's bytes repeated.
  std::vector<uint8_t> PictureData(uint8_t shape, uint32_t count) {
    std::vector<uint8_t> bytes(count, 0);
    if ((shape & 0x10) == 0 && width > 0 && height > 0 && uint64_t(width) * height <= count) {
      const int8_t turn = static_cast<int8_t>(in.TakeU8());
      DrawCard(turn / 16.0, 150 + in.TakeU8() % 100, bytes.data());
    } else {
      size_t filled = in.TakeBytes(bytes.data(), bytes.size());
      while (filled > 0 && filled < bytes.size()) {
        const size_t copy = filled < bytes.size() - filled ? filled : bytes.size() - filled;
        memcpy(bytes.data() + filled, bytes.data(), copy);
        filled += copy;
      }
    }
    return bytes;
  }

  // A card on the scanner's dark background, of four fifths of the width
  // and three quarters of the height last replied, turned by degrees
  // about the picture's centre, into gapless rows: each row is the span
  // where the row crosses the turned card, found from the card's two axes.
  // The card is plain (the device library's picture path needs a card
  // that Carvell finds, not a realistic one), so drawing it costs a row's
  // arithmetic and a fill.
  void DrawCard(double degrees, uint8_t cardLevel, uint8_t* rows) const {
    constexpr uint8_t kBackground = 40;
    const double radians = degrees * 3.14159265358979 / 180.0;
    const double c = cos(radians), s = sin(radians);
    const double halfWidth = width * 0.4, halfHeight = height * 0.375;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = rows + size_t(y) * width;
      memset(row, kBackground, size_t(width));
      // Inside: |(x - cx) c + (y - cy) s| <= halfWidth and
      // |-(x - cx) s + (y - cy) c| <= halfHeight, each an interval of x.
      double low = -1e9, high = 1e9;
      const double dy = y - cy;
      auto within = [&](double slope, double offset, double half) {
        if (fabs(slope) < 1e-12) {
          if (fabs(offset) > half) high = low - 1;
          return;
        }
        double a = (-half - offset) / slope, b = (half - offset) / slope;
        if (a > b) std::swap(a, b);
        low = a > low ? a : low;
        high = b < high ? b : high;
      };
      within(c, dy * s, halfWidth);
      within(-s, dy * c, halfHeight);
      const double first = ceil(cx + low), last = floor(cx + high);
      const int from = first < 0 ? 0 : first > width ? width : static_cast<int>(first);
      const int to = last >= width - 1 ? width - 1 : last < -1 ? -1 : static_cast<int>(last);
      if (to >= from) memset(row + from, cardLevel, size_t(to - from + 1));
    }
  }

  // Cuts the height of a reply whose picture the library would accept but
  // which is too large for one run.
  static void KeepSizeSmall(std::vector<uint8_t>& bytes) {
    const uint64_t w = bytes[0] | bytes[1] << 8;
    uint64_t h = bytes[2] | bytes[3] << 8;
    const uint64_t stride = (w + 3) & ~uint64_t{3};
    if (stride * h <= kMaxPictureDataBytes || w * h > device::kDefaultMaxPicturePixels) return;
    h = kMaxPictureDataBytes / stride;
    bytes[2] = static_cast<uint8_t>(h);
    bytes[3] = static_cast<uint8_t>(h >> 8);
  }

  FuzzInput& in;
  ScriptedUnit& unit;
  int width = 0;
  int height = 0;
};

}  // namespace fuzzing
