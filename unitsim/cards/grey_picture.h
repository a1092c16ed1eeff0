// A picture as the unit holds and sends it: 8-bit grey, width bytes a row,
// the rows one after the other without gaps, row 0 (the top of the card
// side as a viewer sees it) first.
#pragma once

#include <cstdint>
#include <vector>

namespace unitsim {

constexpr int kMaxPictureSide = 65535;  // the picture reply's 16-bit width and height

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height bytes
};

// What the unit holds after scanning a card: one side or two, and the side
// code it reports for them (1 for one side; 2, 3 or any other value for two).
struct HeldCard {
  std::uint8_t sideCode = 1;
  std::vector<GreyPicture> sides;
};

}  // namespace unitsim
