// Synthetic cards and picture files for the simulated unit (see
// card_sources.h). Picture files are read with picturefiles/; the pixels
// of a BMP file become grey with the ITU-R BT.601 luma weights, those of a
// PNG file by libpng's own conversion; the unit's row 0 is the picture's
// top row, whichever order the file stores its rows in.
#include "cards/card_sources.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bmp_files.h"
#include "png_files.h"
#include "synthetic_scan.h"
#include "whole_file.h"

namespace unitsim {
namespace {

// The card's width as a fraction of the scan's: 1650 of 1800 pixels, so
// that at two thirds (1100 x 693) the card lies in the size band that the
// card image library keeps in landscape.
constexpr double kCardWidthFraction = 1650.0 / 1800.0;
constexpr double kIdOneAspect = 85.60 / 53.98;  // ID-1 card, width / height

// What the unit reads from a picture file: any side a picture reply can
// describe, 32-bit BMP files too, and files of any length.
constexpr picturefiles::ReadRules kUnitReadRules = {kMaxPictureSide, INT64_MAX, true};
constexpr std::int64_t kMaxFileBytes = INT64_MAX;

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

// Grey level of a colour, ITU-R BT.601 weights in 1/1000, rounded.
std::uint8_t Luma(std::uint32_t blue, std::uint32_t green, std::uint32_t red) {
  return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// The unit's rows run top first: the picture's last buffer row is row 0.
template <typename GreyOfPixel>
void TopRowFirst(const picturefiles::Picture& from, GreyPicture* picture, GreyOfPixel grey) {
  picture->width = from.width;
  picture->height = from.height;
  picture->pixels.resize(std::size_t(from.width) * from.height);
  for (int y = 0; y < from.height; ++y) {
    const std::uint8_t* row = from.pixels.data() + std::size_t(from.height - 1 - y) * from.stride;
    std::uint8_t* out = picture->pixels.data() + std::size_t(y) * from.width;
    for (int x = 0; x < from.width; ++x) out[x] = grey(row, x);
  }
}

// Palette entries (1 and 8 bit) and colours (24 and 32 bit) through the
// luma; a palette that the file does not hold in full is refused.
bool GreyFromBmp(const std::vector<std::uint8_t>& file, GreyPicture* picture, std::string* error) {
  picturefiles::BmpPicture bmp;
  if (!picturefiles::DecodeBmp(file, kUnitReadRules, bmp, *error)) return false;
  if (bmp.paletteEntriesStored < bmp.paletteEntries) return Fail(error, "BMP palette cut short");
  std::uint8_t levels[256];
  for (int i = 0; i < 256; ++i)
    levels[i] = Luma(bmp.palette[i].blue, bmp.palette[i].green, bmp.palette[i].red);
  switch (bmp.picture.bitCount) {
    case 1:
      TopRowFirst(bmp.picture, picture, [&levels](const std::uint8_t* row, int x) {
        return levels[(row[x / 8] >> (7 - x % 8)) & 1];
      });
      break;
    case 8:
      TopRowFirst(bmp.picture, picture, [&levels](const std::uint8_t* row, int x) { return levels[row[x]]; });
      break;
    case 24:
      TopRowFirst(bmp.picture, picture, [](const std::uint8_t* row, int x) {
        return Luma(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
      });
      break;
    default:
      TopRowFirst(bmp.picture, picture, [](const std::uint8_t* row, int x) {
        return Luma(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
      });
      break;
  }
  return true;
}

// PNG files become grey by libpng's own conversion.
bool GreyFromPng(const std::vector<std::uint8_t>& file, GreyPicture* picture, std::string* error) {
  picturefiles::Picture grey;
  if (!picturefiles::DecodePngAsGrey(file, kUnitReadRules, grey, *error)) return false;
  TopRowFirst(grey, picture, [](const std::uint8_t* row, int x) { return row[x]; });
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
  std::vector<std::uint8_t> file;
  std::string why;
  if (!picturefiles::ReadWholeFile(path, kMaxFileBytes, file, why)) return Fail(error, "cannot open " + path);
  bool decoded = false;
  if (picturefiles::LooksLikeBmp(file)) {
    decoded = GreyFromBmp(file, picture, &why);
  } else if (picturefiles::LooksLikePng(file)) {
    decoded = GreyFromPng(file, picture, &why);
  } else {
    return Fail(error, path + " is neither a BMP nor a PNG file");
  }
  if (!decoded) *error = path + ": " + why;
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
