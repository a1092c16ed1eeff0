// PNG reading and writing. libpng reports errors by longjmp back to the
// setjmp in each function; everything those functions own is made before
// the setjmp, so nothing is skipped on the way back, and the row table
// and buffers are released by their owners afterwards.
#include "png_files.h"

#include <stdio.h>
#include <string.h>

#ifdef CARVELL_HAVE_PNG
#include <png.h>
#endif

namespace carvell_tool {

// Converts between PNG data and LoadedPicture, or, in a build without libpng, refuses both ways
// with a message. DecodePng and WritePngFile own the libpng structures and set the jump target;
// ReadPng and WritePng do the libpng calls inside it. A libpng error goes through KeepError, which
// stores the text and jumps back, so ok stays false and the structures are still released. PNG
// stores the top row first and LoadedPicture the bottom row, so both directions flip the rows.
bool LooksLikePng(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= 8 && memcmp(bytes.data(), kSignature, 8) == 0;
}

#ifndef CARVELL_HAVE_PNG

bool PngSupported() { return false; }

bool DecodePng(const std::vector<uint8_t>&, LoadedPicture&, std::string& error) {
  error = "PNG files are not supported by this build (BMP only)";
  return false;
}

bool WritePngFile(const LoadedPicture&, const std::string&, std::string& error) {
  error = "PNG files are not supported by this build (BMP only)";
  return false;
}

#else

namespace {

struct MemoryReader {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Since at never passes size, the subtraction cannot wrap, as adding count to at could.
  // png_error does not return, so the copy below runs only with enough bytes left.
  if (count > reader->size - reader->at) png_error(png, "the file is cut short");
  memcpy(out, reader->bytes + reader->at, count);
  reader->at += count;
}

// libpng's messages go into the caller's text, not to the terminal.
void KeepError(png_structp png, png_const_charp message) {
  std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = std::string("malformed PNG file: ") + message;
  // libpng does not allow an error handler to return; the text must be stored before this jump.
  png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings to standard error.
void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool PngSupported() { return true; }

namespace {

// The work between setjmp and a possible longjmp lives in these functions;
// what they fill is reached through references, so it stays in memory and
// keeps its value when libpng jumps back.
void ReadPng(png_structp png, png_infop info, MemoryReader& reader, std::vector<png_bytep>& rowTable,
             std::vector<uint8_t>& topFirst, LoadedPicture& picture) {
  png_set_read_fn(png, &reader, ReadFromMemory);
  // Set before png_read_info, so an oversized header is refused before any row memory is
  // allocated.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  int bitCount = 24;
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    // Only 1-bit grey without transparency stays 1-bit. Other grey forms become 8-bit, and palette
    // and colour pictures 24-bit.
    const bool plainBits =
        colorType == PNG_COLOR_TYPE_GRAY && depth == 1 && !png_get_valid(png, info, PNG_INFO_tRNS);
    bitCount = plainBits ? 1 : 8;
  }
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (bitCount == 8 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (depth == 16) png_set_strip_16(png);
  // Alpha is dropped, not blended with a background.
  png_set_strip_alpha(png);
  if (bitCount == 24) png_set_bgr(png);
  png_set_interlace_handling(png);
  // Must follow all the transformations above, because png_get_rowbytes then reports the size of
  // the converted rows.
  png_read_update_info(png, info);

  const int stride = PictureStride(static_cast<int>(width), bitCount);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const int64_t dataBytes = static_cast<int64_t>(stride) * height;
  // libpng writes rowBytes bytes through each row pointer, so they must fit the stride: 24-bit at
  // width 5 gives 15 bytes in a row of 16.
  if (dataBytes > kMaxPictureBytes || rowBytes > static_cast<size_t>(stride)) {
    png_error(png, "picture too large or of an unexpected layout");
  }
  topFirst.assign(static_cast<size_t>(dataBytes), 0);
  rowTable.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rowTable[y] = &topFirst[static_cast<size_t>(y) * stride];
  // Reads the image whole, since an interlaced file fills the same rows over several passes.
  png_read_image(png, rowTable.data());
  png_read_end(png, nullptr);

  // The picture is touched only after the last libpng call, so a malformed file leaves it as it
  // was.
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bitCount = bitCount;
  picture.stride = stride;
  picture.pixels.assign(topFirst.size(), 0);
  for (png_uint_32 y = 0; y < height; ++y) {
    // Flips the rows: with height 3, file row 0 goes to row 2. Only rowBytes are copied, so the
    // padding keeps its zeros.
    memcpy(&picture.pixels[static_cast<size_t>(height - 1 - y) * stride], rowTable[y], rowBytes);
  }
}

void WritePng(png_structp png, png_infop info, FILE* file, const LoadedPicture& picture,
              std::vector<png_bytep>& rowTable) {
  png_init_io(png, file);
  const int colorType = picture.bitCount == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  const int depth = picture.bitCount == 1 ? 1 : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Pixels are held as blue, green, red, whereas PNG stores red first.
  if (picture.bitCount == 24) png_set_bgr(png);
  for (int y = 0; y < picture.height; ++y) {
    const size_t from = static_cast<size_t>(picture.height - 1 - y) * picture.stride;
    // The cast is there because libpng's row table takes pointers to non-const bytes.
    rowTable[y] = const_cast<png_bytep>(&picture.pixels[from]);
  }
  png_write_image(png, rowTable.data());
  png_write_end(png, nullptr);
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, LoadedPicture& picture, std::string& error) {
  if (!LooksLikePng(bytes)) {
    error = "not a PNG file";
    return false;
  }
  // The address of error is what KeepError gets back from png_get_error_ptr.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, KeepError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  MemoryReader reader = {bytes.data(), bytes.size(), 0};
  std::vector<png_bytep> rowTable;
  std::vector<uint8_t> topFirst;
  bool ok = false;
  if (png == nullptr || info == nullptr) {
    error = "out of memory";
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    ReadPng(png, info, reader, rowTable, topFirst, picture);
    // Reached only when ReadPng returned normally; after a jump the condition above is nonzero and
    // ok stays false.
    ok = true;
  }
  png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
  return ok;
}

bool WritePngFile(const LoadedPicture& picture, const std::string& path, std::string& error) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create the file";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Sized here because WritePng fills the table by index and does not resize it.
  std::vector<png_bytep> rowTable(static_cast<size_t>(picture.height));
  bool ok = false;
  if (png == nullptr || info == nullptr) {
    error = "out of memory";
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    WritePng(png, info, file, picture, rowTable);
    ok = true;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  // Closing flushes buffered data, so a full disk may show up only here. An earlier libpng message
  // is kept, as ok is then already false.
  if (fclose(file) != 0 && ok) {
    error = "cannot write the file";
    ok = false;
  }
  return ok;
}

#endif

}  // namespace carvell_tool
