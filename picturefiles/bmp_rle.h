// The run-length forms of BMP files, RLE8 and RLE4, decoded into 8-bit
// palette indices (bottom row first, as the files store them). The stream
// is a sequence of two-byte codes:
//
//   n, i        n > 0: n pixels of index i (RLE4: the two nibbles of i in
//               turn)
//   0, 0        end of the row          0, 1   end of the picture
//   0, 2, dx, dy  move right dx and up dy rows (pixels passed stay 0)
//   0, n, ...   n >= 3: n indices follow as stored (RLE8 bytes, RLE4
//               nibbles), padded to a 16-bit boundary
//
// Every position is checked: a code that would write past the last row,
// or read beyond the stream, fails the file; pixels past the end of a row
// are dropped (encoders write the row's padding too). A stream that ends
// without the end code leaves the rest of the picture 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture_files.h"

namespace picturefiles {

struct RleStream {
  const std::uint8_t* bytes;
  std::size_t size;
};

// picture: width, height, stride and zeroed pixels of an 8-bit picture.
bool DecodeRle(const RleStream& stream, bool fourBit, Picture& picture, std::string& error);

}  // namespace picturefiles
