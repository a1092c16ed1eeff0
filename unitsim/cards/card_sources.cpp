// Synthetic cards and picture files for the simulated unit (see
// card_sources.h). Colour pixels become grey with the ITU-R BT.601 luma
// weights; the unit's row 0 is the picture's top row, whichever order the
// file stores its rows in.
#include "cards/card_sources.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <png.h>

#include "synthetic_scan.h"

namespace unitsim {
namespace {

// The card's width as a fraction of the scan's: 1650 of 1800 pixels, so
// that at two thirds (1100 x 693) the card lies in the size band that the
// card image library keeps in landscape.
constexpr double kCardWidthFraction = 1650.0 / 1800.0;
constexpr double kIdOneAspect = 85.60 / 53.98;  // ID-1 card, width / height

GreyPicture FromScan(const synthscan::SyntheticScan& scan) {
  GreyPicture picture;
  picture.width = scan.width;
  picture.height = scan.height;
  picture.pixels.resize(std::size_t(scan.width) * scan.height);
  for (int y = 0; y < scan.height; ++y) {
    std::copy_n(scan.pixels.begin() + std::size_t(y) * scan.stride, scan.width,
                picture.pixels.begin() + std::size_t(y) * scan.width);
  }
  return picture;
}

std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

std::uint8_t Luma(std::uint32_t blue, std::uint32_t green, std::uint32_t red) {
  return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

bool DecodeBmp(const std::vector<std::uint8_t>& file, GreyPicture* picture, std::string* error) {
  constexpr std::size_t kHeadersBytes = 54;
  if (file.size() < kHeadersBytes) return Fail(error, "BMP file too short");
  const std::uint32_t dataOffset = U32(file, 10);
  const std::uint32_t infoBytes = U32(file, 14);
  const std::int32_t width = static_cast<std::int32_t>(U32(file, 18));
  const std::int32_t rawHeight = static_cast<std::int32_t>(U32(file, 22));
  const std::uint32_t bitCount = U16(file, 28);
  const std::uint32_t compression = U32(file, 30);
  if (infoBytes < 40 || compression != 0) return Fail(error, "only uncompressed BMP files are read");
  if (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
    return Fail(error, "BMP depth " + std::to_string(bitCount) + " is not read");
  }
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -std::int64_t{rawHeight} : rawHeight;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return Fail(error, "BMP size out of range (1 to 65535 a side)");
  }
  const std::uint64_t stride = ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
  if (dataOffset > file.size() || stride * height > file.size() - dataOffset) {
    return Fail(error, "BMP pixel data cut short");
  }
  // The palette as grey levels (1 and 8 bit).
  std::vector<std::uint8_t> palette(256, 0);
  if (bitCount <= 8) {
    const std::size_t paletteAt = 14 + infoBytes;
    std::uint32_t colours = U32(file, 46);
    if (colours == 0 || colours > (1u << bitCount)) colours = 1u << bitCount;
    if (paletteAt + 4 * std::size_t(colours) > dataOffset) return Fail(error, "BMP palette cut short");
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::size_t at = paletteAt + 4 * i;
      palette[i] = Luma(file[at], file[at + 1], file[at + 2]);
    }
  }
  picture->width = width;
  picture->height = static_cast<int>(height);
  picture->pixels.resize(std::size_t(width) * height);
  for (std::int64_t y = 0; y < height; ++y) {
    const std::size_t fileRow = static_cast<std::size_t>(topDown ? y : height - 1 - y);
    const std::uint8_t* row = file.data() + dataOffset + fileRow * stride;
    std::uint8_t* out = picture->pixels.data() + std::size_t(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
          out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 8:
          out[x] = palette[row[x]];
          break;
        case 24:
          out[x] = Luma(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
          break;
        default:
          out[x] = Luma(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
          break;
      }
    }
  }
  return true;
}

bool DecodePng(const std::string& path, GreyPicture* picture, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return Fail(error, std::string("PNG file not read: ") + image.message);
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
      image.height > kMaxPictureSide) {
    png_image_free(&image);
    return Fail(error, "PNG size out of range (1 to 65535 a side)");
  }
  image.format = PNG_FORMAT_GRAY;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return Fail(error, std::string("PNG file not read: ") + image.message);
  }
  return true;
}

}  // namespace

HeldCard MakeSyntheticCard(const SyntheticCardRecipe& recipe) {
  HeldCard card;
  card.sideCode = recipe.sides == 1 ? 1 : 2;
  const double cardWidth = recipe.width * kCardWidthFraction;
  const double cardHeight = cardWidth / kIdOneAspect;
  for (int side = 0; side < (recipe.sides == 1 ? 1 : 2); ++side) {
    const double angle = side == 0 ? recipe.angleDegrees : -recipe.angleDegrees;
    const synthscan::SyntheticScanRecipe scanRecipe = synthscan::CenteredCardRecipe(
        recipe.width, recipe.height, 8, cardWidth, cardHeight, angle, recipe.seed + side);
    GreyPicture picture = FromScan(synthscan::MakeSyntheticScan(scanRecipe));
    // The unit takes the card in head first: its scan shows the card
    // upside down, which the card image library's half turn undoes.
    std::reverse(picture.pixels.begin(), picture.pixels.end());
    card.sides.push_back(std::move(picture));
  }
  return card;
}

bool LoadPictureFile(const std::string& path, GreyPicture* picture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bool decoded = false;
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
    decoded = DecodeBmp(file, picture, error);
  } else if (file.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, file.begin())) {
    decoded = DecodePng(path, picture, error);
  } else {
    return Fail(error, path + " is neither a BMP nor a PNG file");
  }
  if (!decoded) *error = path + ": " + *error;
  return decoded;
}

std::string DescribeCard(const HeldCard& card) {
  std::string sizes;
  for (const GreyPicture& side : card.sides) {
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(side.width) + " x " + std::to_string(side.height);
  }
  return std::to_string(card.sides.size()) + (card.sides.size() == 1 ? " side (" : " sides (") + sizes +
         "), side code " + std::to_string(card.sideCode);
}

}  // namespace unitsim
