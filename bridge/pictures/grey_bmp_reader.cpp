// ReadGreyBmp (grey_picture.h): the file header, the 40-byte (or larger)
// information header, the colour table, then the rows, each index turned
// into its colour's grey level (the device library writes the identity
// table, so its files come out unchanged).
#include <cstddef>

#include "pictures/grey_picture.h"

namespace bridge {
namespace {

std::uint32_t U16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

bool Fail(std::string* error, const char* why) {
  *error = why;
  return false;
}

// The grey level of each colour table entry (blue, green, red, unused):
// 601 luma in units of 1/1024, as the kit turns colour into grey.
std::vector<std::uint8_t> GreyLevels(const std::string& file, std::size_t table, std::uint32_t colours) {
  std::vector<std::uint8_t> levels(256, 0);
  for (std::uint32_t i = 0; i < colours && i < 256; ++i) {
    const std::size_t at = table + 4 * i;
    const std::uint32_t blue = static_cast<std::uint8_t>(file[at]);
    const std::uint32_t green = static_cast<std::uint8_t>(file[at + 1]);
    const std::uint32_t red = static_cast<std::uint8_t>(file[at + 2]);
    levels[i] = static_cast<std::uint8_t>((306 * red + 601 * green + 117 * blue) / 1024);
    if (red == green && green == blue) levels[i] = static_cast<std::uint8_t>(red);
  }
  return levels;
}

}  // namespace

bool ReadGreyBmp(const std::string& file, GreyPicture* picture, std::string* error) {
  constexpr std::size_t kFileHeader = 14;
  if (file.size() < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M')
    return Fail(error, "not a BMP file");
  const std::uint32_t dataOffset = U32(file, 10);
  const std::uint32_t infoSize = U32(file, 14);
  if (infoSize < 40 || infoSize > file.size() - kFileHeader) return Fail(error, "bad information header");
  const std::int32_t width = static_cast<std::int32_t>(U32(file, 18));
  const std::int32_t height = static_cast<std::int32_t>(U32(file, 22));
  if (U16(file, 26) != 1 || U16(file, 28) != 8 || U32(file, 30) != 0)
    return Fail(error, "not 8-bit uncompressed");
  const std::uint32_t absoluteHeight =
      height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
  if (width <= 0 || height == 0 || static_cast<std::uint32_t>(width) > kMaxPictureSide ||
      absoluteHeight > kMaxPictureSide) {
    return Fail(error, "bad picture size");
  }
  std::uint32_t colours = U32(file, 46);
  if (colours == 0 || colours > 256) colours = 256;
  const std::size_t table = kFileHeader + infoSize;
  if (table + 4 * std::size_t{colours} > file.size() || dataOffset < table + 4 * std::size_t{colours}) {
    return Fail(error, "colour table out of the file");
  }
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  if (dataOffset > file.size() || (file.size() - dataOffset) / stride < absoluteHeight) {
    return Fail(error, "rows out of the file");
  }
  const std::vector<std::uint8_t> levels = GreyLevels(file, table, colours);
  picture->width = static_cast<std::uint32_t>(width);
  picture->height = absoluteHeight;
  picture->pixels.assign(std::size_t{picture->width} * absoluteHeight, 0);
  for (std::uint32_t y = 0; y < absoluteHeight; ++y) {
    const std::uint32_t fileRow = height > 0 ? absoluteHeight - 1 - y : y;  // positive height: bottom-up
    const std::size_t from = dataOffset + fileRow * stride;
    std::uint8_t* to = &picture->pixels[std::size_t{y} * picture->width];
    for (std::uint32_t x = 0; x < picture->width; ++x)
      to[x] = levels[static_cast<std::uint8_t>(file[from + x])];
  }
  return true;
}

}  // namespace bridge
