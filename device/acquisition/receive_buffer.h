// The receive buffer of one picture: (stride x height) + 3 MiB bytes,
// stride being the width rounded up to 4, zero-filled, and the reads of the
// picture data into its start. The size comes from the unit, so it is
// computed in 64 bits; a picture whose data would not fit one read (2 GiB)
// or the platform's size type fails before anything is allocated.
//
// The picture needs width x height bytes (gapless rows). The first read
// asks for stride x height; when it delivers less than the picture needs,
// further reads ask for the rest, each with the transport's one retry when
// nothing arrives, at most kMaxPictureDataReads in all (a unit that sends
// a trickle would otherwise hold the call for a read and its 200 ms pause
// a byte). A unit that stops sending before the picture is complete fails
// the picture (VELMORA_ERROR_SHORT_DATA): half a picture is never stored
// as a card.
//
// A picture of more than the size ceiling is refused as soon as its reply
// names the size, before its data is read or anything allocated
// (VELMORA_ERROR_REPLY_SIZE). A card scanned at 1200 dpi is about 4100 x
// 2600 pixels (10.7 million); the default of 64 Mi pixels (8192 x 8192)
// leaves a margin of six times that, while it keeps what one call may hold
// (two receive buffers and the preparation's copies) far inside a 32-bit
// process. The environment variable VELMORA_MAX_PICTURE_PIXELS (1 to
// 268435456, 256 Mi) sets another ceiling; anything else means the default.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

constexpr std::uint64_t kReceiveReserveBytes = 3145728;  // 3 MiB beyond the picture
constexpr char kMaxPicturePixelsVariable[] = "VELMORA_MAX_PICTURE_PIXELS";
constexpr std::uint64_t kDefaultMaxPicturePixels = std::uint64_t{1} << 26;  // 64 Mi pixels, 8192 x 8192
constexpr std::uint64_t kLargestMaxPicturePixels = std::uint64_t{1} << 28;  // 256 Mi pixels
constexpr int kMaxPictureDataReads = 16;

// The size ceiling in pixels: the environment's setting, or the default.
std::uint64_t MaxPicturePixels();

// True when the unit's reply names a picture the library takes: neither
// side 0, at most MaxPicturePixels() pixels.
bool PictureSizeAccepted(int width, int height);

struct ReceivedPicture {
  unsigned char* pixels = nullptr;  // null while nothing is held
  std::size_t capacity = 0;         // bytes of pixels
  int width = 0;                    // the size from the picture's own reply
  int height = 0;
};

// Allocates the buffer for a width x height picture (both positive) and
// reads the data as above. False, with the reason noted, when the size is
// too large, the buffer cannot be allocated, a read fails or the unit
// stops before width x height bytes have arrived; the picture then holds
// no buffer. requestCode names the request in the reason.
bool ReceivePicture(std::uint8_t requestCode, int width, int height, ReceivedPicture* picture);
bool ReceivePicture(int width, int height, ReceivedPicture* picture);  // "the request" in the reason

void ReleaseReceivedPicture(ReceivedPicture* picture);

}  // namespace device
