// What the side code of the unit's answer to the picture query means:
// how many pictures to fetch, with which request codes, and the picture
// mode reported to the caller.
//
//   side code      picture mode   requests   files
//   1              1              2          one
//   2 or 3         2              0, 3       two ("-0", "-1")
//   anything else  3              0, 1       two
#pragma once

#include <cstdint>

namespace device {

constexpr std::uint8_t kPictureQueryRequest = 8;  // sent first in every call

struct PicturePlan {
  int pictureMode;
  int pictureCount;              // 1 or 2
  std::uint8_t requestCodes[2];  // the first pictureCount are sent, in order
};

PicturePlan PlanPictures(std::uint8_t sideCode);

}  // namespace device
