// Kept pictures (see kept_pictures.h).
#include "kept_pictures.h"

#include <cstdio>
#include <system_error>

namespace {

// Decides whether a failed read left a new, whole picture under a name. The caller takes
// StateOfPictureFile before the read and passes it to KeptFromThisRead afterwards, which compares
// it with the present state and then checks the BMP headers against the file length.
constexpr std::size_t kHeaderBytes = 54;  // file header and information header
constexpr std::uint32_t kPixelOffset = 1078;

std::uint32_t U32At(const unsigned char* bytes, int offset) {
  // Little-endian. The top byte is cast first because shifting a promoted int by 24 could reach
  // the sign bit.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace

PictureFileState StateOfPictureFile(const std::string& name) {
  PictureFileState state;
  std::error_code error;
  // Does not follow links, so a symbolic link counts as no file.
  const std::filesystem::file_status status = std::filesystem::symlink_status(name, error);
  if (error || !std::filesystem::is_regular_file(status)) return state;
  state.exists = true;
  state.size = std::filesystem::file_size(name, error);
  state.written = std::filesystem::last_write_time(name, error);
  return state;
}

bool IsCompletePictureFile(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char header[kHeaderBytes] = {};
  const bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  if (!whole || header[0] != 'B' || header[1] != 'M' || header[28] != 8) return false;
  const std::uint64_t width = U32At(header, 18);
  const std::uint64_t height = U32At(header, 22);
  // Rows are padded to four bytes: width 5 and height 3 give 1078 + 8 * 3 = 1102. The 64-bit
  // operands keep large header values from wrapping at 32 bits.
  const std::uint64_t expected = kPixelOffset + ((width + 3) & ~std::uint64_t{3}) * height;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  return !error && U32At(header, 10) == kPixelOffset && U32At(header, 2) == expected && size == expected;
}

bool KeptFromThisRead(const std::string& name, const PictureFileState& before) {
  const PictureFileState after = StateOfPictureFile(name);
  return after.exists && !(after == before) && IsCompletePictureFile(name);
}
