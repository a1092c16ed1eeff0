// Area-averaging scalers. Each destination pixel is the coverage-weighted
// mean of the source pixels under it, computed exactly in integers and
// rounded to the nearest grey level (halves up); 24-bit pictures are
// averaged channel by channel.
//
//   ScaleByArea             any two sizes (smaller or larger)
//   ScaleByAreaThreeHalves  source exactly 3/2 of the destination on both
//                           axes (the device library's two thirds): the
//                           same result as ScaleByArea, with the weights
//                           2, 1 / 1, 2 built in
//
// Both expect valid layouts of the same depth (picture_layout.h) and
// return false only when their working memory cannot be allocated.
#pragma once

#include "picture_layout.h"

namespace scalio {

bool ScaleByArea(const PictureLayout& source, const PictureLayout& destination);

// True when ScaleByAreaThreeHalves applies to the two sizes.
bool IsThreeHalves(const PictureLayout& source, const PictureLayout& destination);
bool ScaleByAreaThreeHalves(const PictureLayout& source, const PictureLayout& destination);

// ScaleByAreaThreeHalves when it applies, else ScaleByArea.
bool ScalePictureByArea(const PictureLayout& source, const PictureLayout& destination);

}  // namespace scalio
