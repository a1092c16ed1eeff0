// Picture files for Carvell (see card_picture.h): the readers of
// picturefiles/, then what a BMP palette means for the card image
// library, which reads 8-bit pixels as grey levels and set 1-bit pixels as
// bright.
#include "card_picture.h"

#include "bmp_files.h"
#include "jpeg_files.h"
#include "png_files.h"
#include "tiff_files.h"
#include "whole_file.h"

namespace carvell_tool {
namespace {

using picturefiles::PaletteEntry;

// Grey level of a colour, ITU-R BT.601 weights in 1/1024.
std::uint8_t Luma(const PaletteEntry& c) {
  return static_cast<std::uint8_t>((306 * c.red + 601 * c.green + 117 * c.blue + 512) >> 10);
}

void PaletteToLevels(const picturefiles::BmpPicture& bmp, Picture& picture) {
  if (picture.bitCount == 8) {
    bool grey = true;
    std::uint8_t level[256];
    for (int i = 0; i < 256; ++i) {
      const PaletteEntry& entry = bmp.palette[i];
      level[i] = Luma(entry);
      grey = grey && entry.red == i && entry.green == i && entry.blue == i;
    }
    if (!grey) {
      for (std::uint8_t& p : picture.pixels) p = level[p];
    }
  } else if (picture.bitCount == 1 && Luma(bmp.palette[1]) < Luma(bmp.palette[0])) {
    // Set bits mean the brighter colour for the card image library.
    for (std::uint8_t& p : picture.pixels) p = static_cast<std::uint8_t>(~p);
  }
}

}  // namespace

bool DecodeCardPictures(const std::vector<std::uint8_t>& bytes, std::vector<Picture>& pages,
                        std::string& error) {
  pages.clear();
  Picture picture;
  switch (picturefiles::FormatOfBytes(bytes)) {
    case picturefiles::FileFormat::kBmp: {
      picturefiles::BmpPicture bmp;
      if (!picturefiles::DecodeBmp(bytes, kToolReadRules, bmp, error)) return false;
      picture = std::move(bmp.picture);
      PaletteToLevels(bmp, picture);
      break;
    }
    case picturefiles::FileFormat::kPng:
      if (!picturefiles::DecodePng(bytes, kToolReadRules, picture, error)) return false;
      break;
    case picturefiles::FileFormat::kJpeg:
      if (!picturefiles::DecodeJpeg(bytes, kToolReadRules, picture, error)) return false;
      break;
    case picturefiles::FileFormat::kTiff:
      return picturefiles::DecodeTiff(bytes, kToolReadRules, pages, error);
    case picturefiles::FileFormat::kUnknown:
      error = "not a " + picturefiles::SupportedFormatNames() + " file";
      return false;
  }
  pages.push_back(std::move(picture));
  return true;
}

bool DecodeCardPicture(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error) {
  std::vector<Picture> pages;
  if (!DecodeCardPictures(bytes, pages, error)) return false;
  picture = std::move(pages.front());
  return true;
}

bool LoadCardPictures(const std::string& path, std::vector<Picture>& pages, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!picturefiles::ReadWholeFile(path, kMaxFileBytes, bytes, error)) return false;
  return DecodeCardPictures(bytes, pages, error);
}

bool LoadCardPicture(const std::string& path, Picture& picture, std::string& error) {
  std::vector<Picture> pages;
  if (!LoadCardPictures(path, pages, error)) return false;
  picture = std::move(pages.front());
  return true;
}

}  // namespace carvell_tool
