// WritePictureBmp: stores an 8-bit grey picture of the device library as a
// BMP file. The file holds a 14-byte file header, a 40-byte information
// header, a 256-entry grey colour table (pixel rows at byte 1078) and the
// rows from the last to row 0, so that row 0 - the first row the unit sent
// - is the top row a viewer shows. Its length is 1078 + stride x height.
//
// The file is written whole under a temporary name beside fileName and
// then renamed over it (platform/file_replacement.h), so that fileName
// always holds either what it held before or the complete picture: a full
// disk, a failing write, a link, a pipe or a folder at the name never
// leaves a half-written file, never loses the caller's earlier file, never
// writes through a link and never waits on a pipe. (A writer that opens
// the name with truncation first would do all of these.)
#pragma once

#include "BitmapImage.h"
#include "platform/file_replacement.h"

namespace device {

// Writes picture (bitCount 8, rows of stride bytes, rows not used) as
// fileName; kReplaced when the whole file has the name. A record that is
// not such a picture gives kNotCreated, and nothing is written. Any
// failure is noted (VELMORA_ERROR_FILE_NOT_WRITTEN, with the system's
// reason; VELMORA_ERROR_INTERNAL for a record that is no picture).
platform::FileReplaceResult WritePictureFile(const BitmapImage& picture, const char* fileName);

// 1 when WritePictureFile replaced the name, else 0.
int WritePictureBmp(const BitmapImage& picture, const char* fileName);

}  // namespace device
