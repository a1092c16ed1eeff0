// The part of the scan window that lies inside the picture: the scanners
// never read outside the picture, whatever window they are given.
#pragma once

#include "BitmapImage.h"
#include "analysis/analysis_state.h"

namespace cardimage {

inline ScanWindow ClipScanWindow(const ScanWindow& window, const BitmapImage& picture) {
  ScanWindow w = window;
  if (w.left < 0) w.left = 0;
  if (w.top < 0) w.top = 0;
  if (w.right > picture.width - 1) w.right = picture.width - 1;
  if (w.bottom > picture.height - 1) w.bottom = picture.height - 1;
  return w;
}

// True when the picture can be read: a supported depth and a row table
// for its rows.
inline bool IsReadablePicture(const BitmapImage& picture) {
  bool depth = picture.bitCount == 24 || picture.bitCount == 8 || picture.bitCount == 1;
  return depth && (picture.height <= 0 || picture.rows != nullptr);
}

}  // namespace cardimage
