// The BMP reader and writer (see bmp_files.h). The reader takes the file
// apart in three steps: the headers (depth, size, where the pixels are),
// the colour table, and the rows.
#include "bmp_files.h"

#include <cstring>

#include "BitmapImage.h"
#include "image/write_bitmap_file.h"

namespace picturefiles {
namespace {

constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::int64_t kInfoHeaderBytes = 40;  // BITMAPINFOHEADER; V4 and V5 headers extend it

std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (std::uint32_t(at[1]) << 8); }
std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | (Get16(at + 2) << 16); }

// What the headers say, checked against each other and the file's length.
struct BmpLayout {
  int width;
  int height;
  bool topDown;
  int bitCount;
  int stride;
  std::int64_t infoBytes;
  std::int64_t pixelOffset;
  std::uint32_t colorsUsed;
};

bool Refuse(std::string& error, const char* why) {
  error = why;
  return false;
}

bool ReadDepth(const std::uint8_t* info, const ReadRules& rules, BmpLayout& layout, std::string& error) {
  const std::uint32_t planes = Get16(info + 12);
  layout.bitCount = static_cast<int>(Get16(info + 14));
  const bool known = layout.bitCount == 24 || layout.bitCount == 8 || layout.bitCount == 1 ||
                     (layout.bitCount == 32 && rules.readsThirtyTwoBit);
  if (planes != 1 || !known) {
    return Refuse(error, rules.readsThirtyTwoBit ? "unsupported BMP depth (32, 24, 8 and 1 bit are read)"
                                                 : "unsupported BMP depth (24, 8 and 1 bit are read)");
  }
  if (Get32(info + 16) != 0) return Refuse(error, "compressed BMP files are not read");
  return true;
}

bool ReadLayout(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, BmpLayout& layout,
                std::string& error) {
  const std::int64_t fileBytes = static_cast<std::int64_t>(bytes.size());
  if (fileBytes < kFileHeaderBytes + kInfoHeaderBytes || !LooksLikeBmp(bytes)) {
    return Refuse(error, "not a BMP file, or its headers are cut short");
  }
  const std::uint8_t* info = bytes.data() + kFileHeaderBytes;
  layout.pixelOffset = Get32(bytes.data() + 10);
  layout.infoBytes = Get32(info);
  if (layout.infoBytes < kInfoHeaderBytes || kFileHeaderBytes + layout.infoBytes > fileBytes) {
    return Refuse(error, "unsupported BMP header (only Windows BMP headers of 40 bytes or more)");
  }
  if (!ReadDepth(info, rules, layout, error)) return false;
  const std::int32_t width = static_cast<std::int32_t>(Get32(info + 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(Get32(info + 8));
  layout.topDown = rawHeight < 0;
  const std::int64_t height = layout.topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  if (width < 1 || height < 1 || width > rules.maxSide || height > rules.maxSide) {
    return Refuse(error, "BMP size out of range");
  }
  layout.width = width;
  layout.height = static_cast<int>(height);
  layout.stride = RowStride(width, layout.bitCount);
  const std::int64_t dataBytes = static_cast<std::int64_t>(layout.stride) * height;
  if (dataBytes > rules.maxPictureBytes) return Refuse(error, "BMP picture too large");
  if (layout.pixelOffset < kFileHeaderBytes + layout.infoBytes || layout.pixelOffset > fileBytes ||
      dataBytes > fileBytes - layout.pixelOffset) {
    return Refuse(error, "BMP pixel data missing or cut short");
  }
  layout.colorsUsed = Get32(info + 32);
  return true;
}

// The colour table lies between the headers and the pixels; the header's
// count of colours used (0, or more than the depth has, meaning all).
void ReadPalette(const std::vector<std::uint8_t>& bytes, const BmpLayout& layout, BmpPicture& bmp) {
  const int maxEntries = layout.bitCount > 8 ? 0 : 1 << layout.bitCount;
  const bool all = layout.colorsUsed == 0 || layout.colorsUsed > static_cast<std::uint32_t>(maxEntries);
  bmp.paletteEntries = all ? maxEntries : static_cast<int>(layout.colorsUsed);
  const std::int64_t paletteStart = kFileHeaderBytes + layout.infoBytes;
  const std::int64_t room = (layout.pixelOffset - paletteStart) / 4;
  bmp.paletteEntriesStored = static_cast<int>(bmp.paletteEntries < room ? bmp.paletteEntries : room);
  for (PaletteEntry& entry : bmp.palette) entry = PaletteEntry{0, 0, 0};
  for (int i = 0; i < bmp.paletteEntriesStored; ++i) {
    const std::uint8_t* e = bytes.data() + paletteStart + 4 * i;
    bmp.palette[i] = PaletteEntry{e[0], e[1], e[2]};
  }
}

void CopyRows(const std::vector<std::uint8_t>& bytes, const BmpLayout& layout, Picture& picture) {
  picture.width = layout.width;
  picture.height = layout.height;
  picture.bitCount = layout.bitCount;
  picture.stride = layout.stride;
  const std::size_t stride = static_cast<std::size_t>(layout.stride);
  picture.pixels.assign(stride * layout.height, 0);
  for (int row = 0; row < layout.height; ++row) {
    const std::int64_t from = layout.topDown ? layout.height - 1 - row : row;
    std::memcpy(&picture.pixels[row * stride], bytes.data() + layout.pixelOffset + from * layout.stride,
                stride);
  }
}

}  // namespace

bool DecodeBmp(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, BmpPicture& bmp,
               std::string& error) {
  BmpLayout layout{};
  if (!ReadLayout(bytes, rules, layout, error)) return false;
  ReadPalette(bytes, layout, bmp);
  CopyRows(bytes, layout, bmp.picture);
  return true;
}

bool WriteBmpFile(const Picture& picture, const std::string& path) {
  BitmapImage image = {};
  image.width = picture.width;
  image.height = picture.height;
  image.bitCount = picture.bitCount;
  image.stride = picture.stride;
  image.imageSize = picture.stride * picture.height;
  image.pixels = const_cast<unsigned char*>(picture.pixels.data());
  return cardimage::WriteBitmapFile(image, path.c_str()) == 1;
}

}  // namespace picturefiles
