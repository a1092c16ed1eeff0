// Row sizes and file kinds (see picture_files.h).
#include "picture_files.h"

#include <cstring>

#include "jpeg_files.h"
#include "png_files.h"
#include "tiff_files.h"

namespace picturefiles {

// Works out padded row sizes and tells picture formats apart, either by a file's first bytes or by
// its name's extension. The two ways are independent, and nothing is kept between calls. Whether a
// recognised format can be used is a separate question, put to the PNG, JPEG and TIFF code, and
// the list of names for messages is built from the same answers.
int RowStride(int width, int bitCount) {
  const std::int64_t w = width;
  switch (bitCount) {
    case 32:
      return static_cast<int>(4 * w);
    case 24:
      // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 needs 15
      // bytes, and 18 & ~3 gives 16.
      return static_cast<int>((3 * w + 3) & ~std::int64_t{3});
    case 8:
      return static_cast<int>((w + 3) & ~std::int64_t{3});
    case 1:
      // Counts 32-bit groups, rounded up: width 33 gives 64 / 32 * 4 = 8 bytes.
      return static_cast<int>((w + 31) / 32 * 4);
    default:
      return 0;
  }
}

bool LooksLikeBmp(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool LooksLikePng(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

}  // namespace picturefiles

namespace picturefiles {

FileFormat FormatOfBytes(const std::vector<std::uint8_t>& bytes) {
  if (LooksLikeBmp(bytes)) return FileFormat::kBmp;
  if (LooksLikePng(bytes)) return FileFormat::kPng;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return FileFormat::kJpeg;
  // The 42 is stored in the byte order the two letters name: low byte first after II, high byte
  // first after MM.
  if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42))) {
    return FileFormat::kTiff;
  }
  return FileFormat::kUnknown;
}

FileFormat FormatOfName(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  const std::string::size_type slash = path.find_last_of("/\\");
  // A dot before the last separator belongs to a folder, so scans.v2/page has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileFormat::kUnknown;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext == "bmp") return FileFormat::kBmp;
  if (ext == "png") return FileFormat::kPng;
  if (ext == "jpg" || ext == "jpeg") return FileFormat::kJpeg;
  if (ext == "tif" || ext == "tiff") return FileFormat::kTiff;
  return FileFormat::kUnknown;
}

bool FormatSupported(FileFormat format) {
  switch (format) {
    case FileFormat::kBmp:
      return true;
    case FileFormat::kPng:
      return PngSupported();
    case FileFormat::kJpeg:
      return JpegSupported();
    case FileFormat::kTiff:
      return TiffSupported();
    case FileFormat::kUnknown:
      break;
  }
  return false;
}

std::string SupportedFormatNames() {
  std::string names = "BMP";
  const struct {
    FileFormat format;
    const char* name;
  } others[] = {{FileFormat::kPng, "PNG"}, {FileFormat::kJpeg, "JPEG"}, {FileFormat::kTiff, "TIFF"}};
  std::vector<std::string> found;
  for (const auto& other : others) {
    if (FormatSupported(other.format)) found.push_back(other.name);
  }
  // The last name found takes " and ", earlier ones a comma; with PNG alone found the result is
  // "BMP and PNG".
  for (std::size_t i = 0; i < found.size(); ++i) names += (i + 1 == found.size() ? " and " : ", ") + found[i];
  return names;
}

}  // namespace picturefiles
