// The BMP reader checks every field against the file's length before it
// uses it, with sizes in 64 bits, so a malformed file gives a message and
// never a read outside the file's bytes.
#include "bmp_files.h"

#include <string.h>

#include "BitmapImage.h"
#include "image/write_bitmap_file.h"

namespace carvell_tool {
namespace {

const uint32_t kFileHeaderBytes = 14;
const uint32_t kInfoHeaderBytes = 40;  // BITMAPINFOHEADER; V4 and V5 headers extend it

uint32_t Get16(const uint8_t* at) { return at[0] | (uint32_t(at[1]) << 8); }
uint32_t Get32(const uint8_t* at) { return Get16(at) | (Get16(at + 2) << 16); }

struct PaletteEntry {
  uint8_t blue, green, red;
};

// Grey level of a colour, ITU-R BT.601 weights in 1/1024.
uint8_t Luma(const PaletteEntry& c) {
  return static_cast<uint8_t>((306 * c.red + 601 * c.green + 117 * c.blue + 512) >> 10);
}

}  // namespace

bool LooksLikeBmp(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool DecodeBmp(const std::vector<uint8_t>& bytes, LoadedPicture& picture, std::string& error) {
  const int64_t fileBytes = static_cast<int64_t>(bytes.size());
  if (fileBytes < kFileHeaderBytes + kInfoHeaderBytes || !LooksLikeBmp(bytes)) {
    error = "not a BMP file, or its headers are cut short";
    return false;
  }
  const uint8_t* file = bytes.data();
  const uint8_t* info = file + kFileHeaderBytes;
  const int64_t pixelOffset = Get32(file + 10);
  const int64_t infoBytes = Get32(info);
  if (infoBytes < kInfoHeaderBytes || kFileHeaderBytes + infoBytes > fileBytes) {
    error = "unsupported BMP header (only Windows BMP headers of 40 bytes or more)";
    return false;
  }
  const int32_t width = static_cast<int32_t>(Get32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(Get32(info + 8));
  const uint32_t planes = Get16(info + 12);
  const int bitCount = static_cast<int>(Get16(info + 14));
  const uint32_t compression = Get32(info + 16);
  const uint32_t colorsUsed = Get32(info + 32);
  if (planes != 1 || (bitCount != 24 && bitCount != 8 && bitCount != 1)) {
    error = "unsupported BMP depth (24, 8 and 1 bit are read)";
    return false;
  }
  if (compression != 0) {
    error = "compressed BMP files are not read";
    return false;
  }
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    error = "BMP size out of range";
    return false;
  }
  const int stride = PictureStride(width, bitCount);
  const int64_t dataBytes = static_cast<int64_t>(stride) * height;
  if (dataBytes > kMaxPictureBytes) {
    error = "BMP picture too large";
    return false;
  }
  if (pixelOffset < kFileHeaderBytes + infoBytes || pixelOffset > fileBytes ||
      dataBytes > fileBytes - pixelOffset) {
    error = "BMP pixel data missing or cut short";
    return false;
  }

  // Colour table: between the headers and the pixels; entries the file
  // does not hold read as black.
  PaletteEntry palette[256] = {};
  const int maxEntries = bitCount == 24 ? 0 : 1 << bitCount;
  if (maxEntries > 0) {
    int64_t entries =
        colorsUsed == 0 || colorsUsed > static_cast<uint32_t>(maxEntries) ? maxEntries : colorsUsed;
    const int64_t paletteStart = kFileHeaderBytes + infoBytes;
    const int64_t room = (pixelOffset - paletteStart) / 4;
    if (entries > room) entries = room;
    for (int64_t i = 0; i < entries; ++i) {
      const uint8_t* e = file + paletteStart + 4 * i;
      palette[i] = PaletteEntry{e[0], e[1], e[2]};
    }
  }

  picture.width = width;
  picture.height = static_cast<int>(height);
  picture.bitCount = bitCount;
  picture.stride = stride;
  picture.pixels.assign(static_cast<size_t>(dataBytes), 0);
  for (int64_t row = 0; row < height; ++row) {
    const int64_t from = topDown ? height - 1 - row : row;
    memcpy(&picture.pixels[static_cast<size_t>(row * stride)], file + pixelOffset + from * stride,
           static_cast<size_t>(stride));
  }

  if (bitCount == 8) {
    bool grey = true;
    uint8_t level[256];
    for (int i = 0; i < 256; ++i) {
      level[i] = Luma(palette[i]);
      grey = grey && palette[i].red == i && palette[i].green == i && palette[i].blue == i;
    }
    if (!grey) {
      for (uint8_t& p : picture.pixels) p = level[p];
    }
  } else if (bitCount == 1 && Luma(palette[1]) < Luma(palette[0])) {
    // Set bits mean the brighter colour for the card image library.
    for (uint8_t& p : picture.pixels) p = static_cast<uint8_t>(~p);
  }
  return true;
}

bool WriteBmpFile(const LoadedPicture& picture, const std::string& path) {
  BitmapImage image = {};
  image.width = picture.width;
  image.height = picture.height;
  image.bitCount = picture.bitCount;
  image.stride = picture.stride;
  image.imageSize = picture.stride * picture.height;
  image.pixels = const_cast<unsigned char*>(picture.pixels.data());
  return cardimage::WriteBitmapFile(image, path.c_str()) == 1;
}

}  // namespace carvell_tool
