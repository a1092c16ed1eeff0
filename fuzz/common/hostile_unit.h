// The hostile unit of the fuzz targets that drive the device library's
// exchange (hostile_unit, sane_hostile_unit): the fuzz input answers every
// transfer of the exchange as it happens, through the scripted unit's read
// handlers on pipes 2 and 3 (the header of hostile_unit_fuzzer.cpp tells
// the classes of answer). Values are offset so that an input of zeros is a
// well-behaved unit with an upright card (idle, ready at the first poll,
// one side of 540 x 360).
//
// Sizes whose data would take more than 1 MiB, yet fit the 2 GiB the
// library accepts, are cut down in the replies (a run must stay small);
// sizes beyond it, which the library must refuse, are kept.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "common/fuzz_input.h"
#include "platform/testing/scripted_unit.h"
#include "synthetic_scan.h"

namespace fuzzing {

using platform::testing::ReadReply;
using platform::testing::ScriptedUnit;

constexpr uint64_t kMaxPictureDataBytes = 1u << 20;
constexpr uint64_t kLargestAcceptedBytes = 0x7FFFFFFF;

// Offsets that make zero bytes a well-behaved unit.
const uint8_t kStatusDefault[8] = {0, 0, 0, 0, 0, 0, 0x01, 0};          // idle, ready
const uint8_t kReplyDefault[6] = {0x1C, 0x02, 0x68, 0x01, 0x01, 0x00};  // 540 x 360, one side

struct HostileUnit {
  HostileUnit(FuzzInput& input, ScriptedUnit& scripted) : in(input), unit(scripted) {}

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
  // that delivered bytes; any other value the whole answer.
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
      default:
        return ReadReply::Bytes(std::move(bytes));
    }
  }

  // The picture: gapless rows of the replied size, a card on the scanner's
  // background (class bit 4 clear) or the input's bytes repeated.
  std::vector<uint8_t> PictureData(uint8_t shape, uint32_t count) {
    std::vector<uint8_t> bytes(count, 0);
    if ((shape & 0x10) == 0 && width > 0 && height > 0 && uint64_t(width) * height <= count) {
      synthscan::SyntheticScanRecipe recipe = synthscan::CenteredCardRecipe(
          width, height, 8, width * 0.8, height * 0.75, static_cast<int8_t>(in.TakeU8()) / 16.0, in.TakeU8());
      synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(recipe);
      for (int y = 0; y < scan.height; ++y) {
        memcpy(&bytes[size_t(y) * width], &scan.pixels[size_t(y) * scan.stride], size_t(width));
      }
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

  // Cuts the height of a reply whose picture the library would accept but
  // which is too large for one run.
  static void KeepSizeSmall(std::vector<uint8_t>& bytes) {
    const uint64_t w = bytes[0] | bytes[1] << 8;
    uint64_t h = bytes[2] | bytes[3] << 8;
    const uint64_t stride = (w + 3) & ~uint64_t{3};
    if (stride * h <= kMaxPictureDataBytes || stride * h > kLargestAcceptedBytes) return;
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
