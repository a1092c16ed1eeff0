// WritePictureBmp: stores an 8-bit grey picture of the device library as a
// BMP file. The file holds a 14-byte file header, a 40-byte information
// header, a 256-entry grey colour table (pixel rows at byte 1078) and the
// rows from the last to row 0, so that row 0 - the first row the unit sent
// - is the top row a viewer shows. Its length is 1078 + stride x height.
// This is where the device library opens a file of its own: the unit's
// device and pipes are opened in transport/device_handles.cpp.
#pragma once

#include "BitmapImage.h"

namespace device {

// Creates (or truncates) fileName and writes picture (bitCount 8, rows of
// stride bytes, rows not used). Returns 1 when the whole file was written
// and closed. Returns 0 when the file cannot be created (nothing written)
// or a write or the close falls short. An incomplete file that this call
// created is then removed, so no truncated picture is left behind; a name
// that existed before (a file of the caller's, a device) is never removed.
int WritePictureBmp(const BitmapImage& picture, const char* fileName);

}  // namespace device
