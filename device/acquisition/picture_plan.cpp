// The side code table (see picture_plan.h).
#include "acquisition/picture_plan.h"

namespace device {
namespace {

constexpr std::uint8_t kSinglePictureRequest = 2;
constexpr std::uint8_t kFirstOfTwoRequest = 0;
constexpr std::uint8_t kSecondOfTwoRequestForCodes2And3 = 3;
constexpr std::uint8_t kSecondOfTwoRequestOtherwise = 1;

}  // namespace

PicturePlan PlanPictures(std::uint8_t sideCode) {
  switch (sideCode) {
    case 1:
      return PicturePlan{1, 1, {kSinglePictureRequest, 0}};
    case 2:
    case 3:
      return PicturePlan{2, 2, {kFirstOfTwoRequest, kSecondOfTwoRequestForCodes2And3}};
    default:
      return PicturePlan{3, 2, {kFirstOfTwoRequest, kSecondOfTwoRequestOtherwise}};
  }
}

}  // namespace device
