// Converting the library's BMP files (see picture_conversion.h).
#include "picture_conversion.h"

#include <cstdio>
#include <vector>

#include "bmp_files.h"
#include "picture_writer.h"
#include "whole_file.h"

namespace {

// Reads a finished BMP back, decodes it and writes it again in the chosen format. The limit is
// shifted as a 64-bit value because 1 << 31 does not fit an int.
constexpr picturefiles::ReadRules kLibraryFileRules = {65535, std::int64_t{1} << 31, false};

}  // namespace

bool ConvertPicture(const std::string& bmpName, PictureFormat format, std::string* written,
                    std::string* error) {
  *written = bmpName;
  if (format == PictureFormat::kBmp) return true;
  std::vector<std::uint8_t> bytes;
  std::string why;
  picturefiles::BmpPicture bmp;
  if (!picturefiles::ReadWholeFile(bmpName, kLibraryFileRules.maxPictureBytes + 4096, bytes, why) ||
      !picturefiles::DecodeBmp(bytes, kLibraryFileRules, bmp, why)) {
    *error = "cannot read " + bmpName + " back: " + why;
    return false;
  }
  // Cuts four characters, so the name must end in an extension of that length: "card-0.bmp"
  // becomes "card-0.png".
  const std::string target = bmpName.substr(0, bmpName.size() - 4) + FormatExtension(format);
  if (!picturefiles::WritePictureFile(bmp.picture, target, why)) {
    *error = why;
    return false;
  }
  // Removed only after the new file is written; until then *written names the BMP.
  std::remove(bmpName.c_str());
  *written = target;
  return true;
}
