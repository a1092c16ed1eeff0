// PNG reading and writing (see png_files.h). The reader as stored and the
// writer work through libpng's own interface, which reports errors by
// longjmp back to the setjmp in each function: everything those
// functions own is made before the setjmp, so nothing is skipped on the
// way back, and the row table and buffers are released by their owners
// afterwards. The grey reader is libpng's simplified interface, which
// does the colour conversion.
#include "png_files.h"

#include <cstdio>
#include <cstring>

#include "file_errors.h"

#ifdef PICTUREFILES_HAVE_PNG
#include <png.h>
#endif

namespace picturefiles {

#ifndef PICTUREFILES_HAVE_PNG

namespace {

// Decodes PNG bytes into bottom-up pictures and writes such pictures as PNG; without libpng it
// refuses with one fixed message. Decoding as stored goes from the signature to the header, the
// transforms and the rows, which are then copied in reverse order into Picture, while writing
// reverses them through a table of row pointers. A libpng error on either path ends in KeepError,
// which stores the text and jumps back to the setjmp; the libpng structs are destroyed after
// success and failure alike. The grey decoder works by return values instead.
bool Unsupported(std::string& error) {
  error = "PNG files are not supported by this build (BMP only)";
  return false;
}

}  // namespace

bool PngSupported() { return false; }

bool DecodePng(const std::vector<std::uint8_t>&, const ReadRules&, Picture&, std::string& error) {
  return Unsupported(error);
}

bool DecodePngAsGrey(const std::vector<std::uint8_t>&, const ReadRules&, Picture&, std::string& error) {
  return Unsupported(error);
}

bool WritePngFile(const Picture&, const std::string&, std::string& error) { return Unsupported(error); }

#else

namespace {

// The most memory libpng may take for one chunk, whatever length the chunk declares.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;

// A read position in bytes that are borrowed, so they must outlive the read; at never passes size.
struct MemoryReader {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // As at stays within size, the subtraction cannot wrap, where at + count might. png_error does
  // not return, so the copy runs only when enough bytes are left.
  if (count > reader->size - reader->at) png_error(png, "the file is cut short");
  std::memcpy(out, reader->bytes + reader->at, count);
  reader->at += count;
}

// libpng's messages go into the caller's text, not to the terminal.
void KeepError(png_structp png, png_const_charp message) {
  std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
  // The text is copied and the temporary string destroyed by the end of this statement, so the
  // jump below skips no destructor.
  if (error != nullptr) *error = std::string("malformed PNG file: ") + message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The depth of Picture that a PNG of this kind is read into.
int StoredBitCount(png_structp png, png_infop info) {
  const int colorType = png_get_color_type(png, info);
  if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_GRAY_ALPHA) return 24;
  // Grey of 1 bit with a tRNS chunk is read as 8-bit, as is grey with alpha.
  const bool plainBits = colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) == 1 &&
                         !png_get_valid(png, info, PNG_INFO_tRNS);
  return plainBits ? 1 : 8;
}

// Brings any kind of file to the layout of bitCount. It needs the header already read, and must
// run before the row size is asked for.
void SetReadTransforms(png_structp png, png_infop info, int bitCount) {
  const int depth = png_get_bit_depth(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // Scales the samples as well as widening them: a 2-bit 1 becomes 85 and a 2-bit 3 becomes 255.
  if (bitCount == 8 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (depth == 16) png_set_strip_16(png);
  // Needed for palette files too, since expanding a palette that has a tRNS chunk adds an alpha
  // channel.
  png_set_strip_alpha(png);
  if (bitCount == 24) png_set_bgr(png);
  png_set_interlace_handling(png);
  // Without this update png_get_rowbytes would give the row size as stored, not as transformed.
  png_read_update_info(png, info);
}

// The work between setjmp and a possible longjmp lives in these functions;
// what they fill is reached through references, so it stays in memory and
// keeps its value when libpng jumps back.
void ReadPng(png_structp png, png_infop info, const ReadRules& rules, MemoryReader& reader,
             std::vector<png_bytep>& rowTable, std::vector<std::uint8_t>& topFirst, Picture& picture) {
  png_set_read_fn(png, &reader, ReadFromMemory);
  // Larger sides are refused while the header is read, so width and height fit the int casts
  // below.
  png_set_user_limits(png, static_cast<png_uint_32>(rules.maxSide), static_cast<png_uint_32>(rules.maxSide));
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int bitCount = StoredBitCount(png, info);
  SetReadTransforms(png, info, bitCount);

  const int stride = RowStride(static_cast<int>(width), bitCount);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const std::int64_t dataBytes = static_cast<std::int64_t>(stride) * height;
  // Checked before anything is allocated. The second test keeps libpng from writing past a row:
  // 100 pixels of 4 bytes would make 400 bytes against a 24-bit stride of 300.
  if (dataBytes > rules.maxPictureBytes || rowBytes > static_cast<std::size_t>(stride)) {
    png_error(png, "picture too large or of an unexpected layout");
  }
  topFirst.assign(static_cast<std::size_t>(dataBytes), 0);
  rowTable.resize(height);
  // The table points into topFirst, which must not be resized from here until the rows are copied
  // out.
  for (png_uint_32 y = 0; y < height; ++y) rowTable[y] = &topFirst[static_cast<std::size_t>(y) * stride];
  png_read_image(png, rowTable.data());
  // Damage after the pixel data fails the file as well, and picture has not been touched yet.
  png_read_end(png, nullptr);

  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bitCount = bitCount;
  picture.stride = stride;
  png_uint_32 resolutionX = 0, resolutionY = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  // With an unknown unit pHYs gives only the pixel's proportions, so the resolution is taken in
  // metres only.
  if (png_get_pHYs(png, info, &resolutionX, &resolutionY, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
    picture.pixelsPerMetreX = resolutionX;
    picture.pixelsPerMetreY = resolutionY;
  }
  picture.pixels.assign(topFirst.size(), 0);
  for (png_uint_32 y = 0; y < height; ++y) {
    // With height 3, file row 0 lands in buffer row 2. Only rowBytes are copied, so the padding
    // keeps its zeros.
    std::memcpy(&picture.pixels[static_cast<std::size_t>(height - 1 - y) * stride], rowTable[y], rowBytes);
  }
}

void WritePng(png_structp png, png_infop info, std::FILE* file, const Picture& picture,
              std::vector<png_bytep>& rowTable) {
  png_init_io(png, file);
  const int colorType = picture.bitCount == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  const int depth = picture.bitCount == 1 ? 1 : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (picture.pixelsPerMetreX > 0 && picture.pixelsPerMetreY > 0) {
    // pHYs holds whole numbers, so the value is rounded: 300 dots an inch is 11811.02 a metre and
    // goes out as 11811.
    png_set_pHYs(png, info, static_cast<png_uint_32>(picture.pixelsPerMetreX + 0.5),
                 static_cast<png_uint_32>(picture.pixelsPerMetreY + 0.5), PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  if (picture.bitCount == 24) png_set_bgr(png);
  for (int y = 0; y < picture.height; ++y) {
    const std::size_t from = static_cast<std::size_t>(picture.height - 1 - y) * picture.stride;
    // The cast only meets the signature: libpng reads these rows and does its BGR swap on a copy
    // of its own.
    rowTable[y] = const_cast<png_bytep>(&picture.pixels[from]);
  }
  png_write_image(png, rowTable.data());
  png_write_end(png, nullptr);
}

bool Refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

}  // namespace

bool PngSupported() { return true; }

bool DecodePng(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
               std::string& error) {
  if (!LooksLikePng(bytes)) return Refuse(error, "not a PNG file");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, KeepError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  MemoryReader reader = {bytes.data(), bytes.size(), 0};
  std::vector<png_bytep> rowTable;
  std::vector<std::uint8_t> topFirst;
  bool ok = false;
  if (png == nullptr || info == nullptr) {
    error = "out of memory";
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    ReadPng(png, info, rules, reader, rowTable, topFirst, picture);
    ok = true;
  }
  png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
  return ok;
}

bool DecodePngAsGrey(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
                     std::string& error) {
  if (!LooksLikePng(bytes)) return Refuse(error, "not a PNG file");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This reads the header only; pixels are decoded by png_image_finish_read, so the sizes can be
  // checked before the buffer is made.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return Refuse(error, std::string("malformed PNG file: ") + image.message);
  }
  const png_uint_32 maxSide = static_cast<png_uint_32>(rules.maxSide);
  if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide) {
    png_image_free(&image);
    return Refuse(error, "PNG size out of range");
  }
  const int stride = RowStride(static_cast<int>(image.width), 8);
  if (static_cast<std::int64_t>(stride) * image.height > rules.maxPictureBytes) {
    png_image_free(&image);
    return Refuse(error, "PNG picture too large");
  }
  image.format = PNG_FORMAT_GRAY;
  // Zero-filled: an alpha channel is composed onto what the buffer holds.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * image.height, 0);
  // A negative row step stores the bottom row first, as Picture has it.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), -stride, nullptr)) {
    png_image_free(&image);
    return Refuse(error, std::string("malformed PNG file: ") + image.message);
  }
  // Reached only after a full read, so a failure leaves picture as it was.
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.bitCount = 8;
  picture.stride = stride;
  picture.pixels.swap(pixels);
  return true;
}

bool WritePngFile(const Picture& picture, const std::string& path, std::string& error) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) {
    return Refuse(error, "PNG files are written from 24-, 8- and 1-bit pictures only");
  }
  OutputFile file(path, error);
  if (!file.Opened()) return false;
  std::string encoderError;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoderError, KeepError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Sized here because WritePng fills it by index and does not grow it.
  std::vector<png_bytep> rowTable(static_cast<std::size_t>(picture.height));
  if (png == nullptr || info == nullptr) {
    file.Fail("out of memory");
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    WritePng(png, info, file.Handle(), picture, rowTable);
  } else {
    file.Fail(encoderError);
  }
  // Null stands for a struct that could not be made. The libpng structs go before Finish, as they
  // still hold the file's handle.
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  return file.Finish();
}

#endif

}  // namespace picturefiles
