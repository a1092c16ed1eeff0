// The export of Scalio: ScalioFileMode(source, destination, mode).
//
// Mode 1 scales the source picture to the destination record's width and
// height by area averaging. Both records are checked before any pixel is
// touched (picture_layout.h), so a record that lies about its size gives 0
// rather than a read or write outside its buffer. No record field changes.
#include <new>

#include "Scalio.h"
#include "area_scale.h"
#include "picture_layout.h"

namespace {

constexpr int kModeAreaAverage = 1;

}  // namespace

VELMORA_API int VELMORA_CALL ScalioFileMode(BitmapImage* source, BitmapImage* destination, int mode) {
  if (mode != kModeAreaAverage) return 0;
  scalio::PictureLayout from;
  scalio::PictureLayout to;
  if (!scalio::DescribePicture(source, &from) || !scalio::DescribePicture(destination, &to)) {
    return 0;
  }
  if (from.channels != to.channels) return 0;
  try {
    return scalio::ScalePictureByArea(from, to) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
