// Where the simulated unit's cards come from:
//
//   MakeSyntheticCard   seeded synthetic scans (synthscan/): a card
//                       of ID-1 proportions on a dark scanner background,
//                       turned by a known angle, upside down as the unit
//                       scans a card it takes in head first; the back side
//                       is turned the other way and drawn from the next seed
//   LoadPictureFile     a BMP (8, 24 or 32 bit, or 1 bit with a palette,
//                       uncompressed) or PNG file, turned into grey
#pragma once

#include <cstdint>
#include <string>

#include "cards/grey_picture.h"

namespace unitsim {

struct SyntheticCardRecipe {
  int sides = 2;
  std::uint32_t seed = 1;
  double angleDegrees = 2.5;  // the front's turn; the back is turned by -angle
  int width = 1800;           // the scan's size
  int height = 1200;
};

// Side code 1 for one side, 2 for two.
HeldCard MakeSyntheticCard(const SyntheticCardRecipe& recipe);

// False, with the reason in *error, when the file cannot be read, is no
// supported picture, or is larger than a picture reply can describe.
bool LoadPictureFile(const std::string& path, GreyPicture* picture, std::string* error);

// "2 sides (1650 x 1050, 1650 x 1050), side code 2"
std::string DescribeCard(const HeldCard& card);

}  // namespace unitsim
