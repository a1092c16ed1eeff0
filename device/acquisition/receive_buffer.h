// The receive buffer of one picture: (stride x height) + 3 MiB bytes,
// stride being the width rounded up to 4, zero-filled, and the single read
// of the picture data into its start. The size comes from the unit, so it
// is computed in 64 bits; a picture whose data would not fit one read
// (2 GiB) or the platform's size type fails before anything is allocated.
//
// A picture of more than kMaxPicturePixels is refused as soon as its reply
// names the size, before its data is read or anything allocated. A card
// scanned at 1200 dpi is about 4100 x 2600 pixels (10.7 million); 64 Mi
// pixels (8192 x 8192) leaves a margin of six times that, while it keeps
// what one call may hold (two receive buffers and the preparation's
// copies) far inside a 32-bit process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

constexpr std::uint64_t kReceiveReserveBytes = 3145728;              // 3 MiB beyond the picture
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 26;  // 64 Mi pixels, 8192 x 8192

// True when the unit's reply names a picture the library takes: neither
// side 0, at most kMaxPicturePixels pixels.
bool PictureSizeAccepted(int width, int height);

struct ReceivedPicture {
  unsigned char* pixels = nullptr;  // null while nothing is held
  std::size_t capacity = 0;         // bytes of pixels
  int width = 0;                    // the size from the picture's own reply
  int height = 0;
};

// Allocates the buffer for a width x height picture (both positive) and
// reads the data: stride x height bytes asked for in one read (with the
// transport's one retry when nothing arrives); a short read is accepted,
// the bytes that did not arrive stay 0. False when the size is too large,
// the buffer cannot be allocated or the read delivers nothing; the picture
// then holds no buffer.
bool ReceivePicture(int width, int height, ReceivedPicture* picture);

void ReleaseReceivedPicture(ReceivedPicture* picture);

}  // namespace device
