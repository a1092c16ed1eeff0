// JPEG reading and writing through libjpeg (see jpeg_files.h). libjpeg
// reports errors through its error manager's error_exit, which here
// longjmps back to the setjmp of the function that made the codec: all
// that function owns is made before the setjmp, and the work that may
// jump lives in functions of its own.
#include "jpeg_files.h"

#include "file_errors.h"

#ifdef PICTUREFILES_HAVE_JPEG
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#endif

namespace picturefiles {

#ifndef PICTUREFILES_HAVE_JPEG

// Reads JPEG bytes into a bottom-up Picture and writes one back through libjpeg, or refuses both
// when built without it. In the libjpeg build, DecodeJpeg and WriteJpegFile set up the codec, the
// error manager and every object with a destructor, then call setjmp. ReadJpeg and WriteJpeg do
// the work that may jump back, and the codec is destroyed on either path.
bool JpegSupported() { return false; }

bool DecodeJpeg(const std::vector<std::uint8_t>&, const ReadRules&, Picture&, std::string& error) {
  error = "JPEG files are not supported by this build";
  return false;
}

bool WriteJpegFile(const Picture&, const std::string&, std::string& error) {
  error = "JPEG files are not supported by this build";
  return false;
}

#else

namespace {

constexpr int kQuality = 95;
constexpr std::uint8_t kDensityDotsPerInch = 1;
constexpr std::uint8_t kDensityDotsPerCentimetre = 2;

// manager has to stay the first member: libjpeg knows only its address, and ExitWithError casts
// that back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the codec still holds the details of the error.
void ExitWithError(j_common_ptr codec) {
  ErrorManager* errors = reinterpret_cast<ErrorManager*>(codec->err);
  codec->err->format_message(codec, errors->message);
  std::longjmp(errors->jump, 1);
}

// Keeps libjpeg's warnings off stderr, where its default handler prints them.
void IgnoreMessage(j_common_ptr) {}

void InstallErrors(ErrorManager& errors, jpeg_error_mgr** slot) {
  *slot = jpeg_std_error(&errors.manager);
  // Set after jpeg_std_error, which fills in all handlers and would overwrite these.
  errors.manager.error_exit = ExitWithError;
  errors.manager.output_message = IgnoreMessage;
  errors.message[0] = '\0';
}

// Any other unit, such as JFIF's 0 for a mere aspect ratio, gives 0, meaning unknown. 118 dots per
// centimetre give 11800.
double DensityToPixelsPerMetre(std::uint8_t unit, std::uint16_t density) {
  if (density == 0) return 0;
  if (unit == kDensityDotsPerInch) return density / kMetresPerInch;
  if (unit == kDensityDotsPerCentimetre) return density * 100.0;
  return 0;
}

// Owns no object with a destructor across the libjpeg calls, because a longjmp out of here would
// skip it; picture and error belong to the callers.
bool ReadJpeg(jpeg_decompress_struct& codec, const std::vector<std::uint8_t>& bytes, const ReadRules& rules,
              Picture& picture, std::string& error) {
  jpeg_mem_src(&codec, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&codec, TRUE);
  if (codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK) {
    error = "CMYK JPEG files are not read";
    return false;
  }
  const bool grey = codec.jpeg_color_space == JCS_GRAYSCALE;
  // Must be set between jpeg_read_header, which chooses a default, and jpeg_start_decompress.
  // JCS_EXT_BGR, a libjpeg-turbo extension, delivers the picture's own byte order, so rows need no
  // swapping.
  codec.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  if (codec.image_width < 1 || codec.image_height < 1 ||
      codec.image_width > static_cast<unsigned>(rules.maxSide) ||
      codec.image_height > static_cast<unsigned>(rules.maxSide)) {
    error = "JPEG size out of range";
    return false;
  }
  picture.width = static_cast<int>(codec.image_width);
  picture.height = static_cast<int>(codec.image_height);
  picture.bitCount = grey ? 8 : 24;
  picture.stride = RowStride(picture.width, picture.bitCount);
  // Multiplied in 64 bits and checked before the buffer is allocated.
  if (static_cast<std::int64_t>(picture.stride) * picture.height > rules.maxPictureBytes) {
    error = "JPEG picture too large";
    return false;
  }
  picture.pixels.assign(static_cast<std::size_t>(picture.stride) * picture.height, 0);
  // Without a JFIF marker the density fields are only libjpeg's defaults, so the resolution stays
  // as it was.
  if (codec.saw_JFIF_marker) {
    picture.pixelsPerMetreX = DensityToPixelsPerMetre(codec.density_unit, codec.X_density);
    picture.pixelsPerMetreY = DensityToPixelsPerMetre(codec.density_unit, codec.Y_density);
  }
  jpeg_start_decompress(&codec);
  while (codec.output_scanline < codec.output_height) {
    // JPEG rows run top first; the picture's bottom row comes first.
    JSAMPROW row =
        &picture
             .pixels[static_cast<std::size_t>(picture.height - 1 - codec.output_scanline) * picture.stride];
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  return true;
}

// row is the caller's scratch line of at least 3 bytes a pixel, passed in so that a jump does not
// skip its destructor.
void WriteJpeg(jpeg_compress_struct& codec, std::FILE* file, const Picture& picture,
               std::vector<std::uint8_t>& row) {
  jpeg_stdio_dest(&codec, file);
  codec.image_width = static_cast<JDIMENSION>(picture.width);
  codec.image_height = static_cast<JDIMENSION>(picture.height);
  const bool colour = picture.bitCount == 24;
  codec.input_components = colour ? 3 : 1;
  codec.in_color_space = colour ? JCS_EXT_BGR : JCS_GRAYSCALE;
  // Needs in_color_space set beforehand and resets the density fields, so the resolution is filled
  // in after it.
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, kQuality, TRUE);
  if (picture.pixelsPerMetreX > 0 && picture.pixelsPerMetreY > 0) {
    codec.write_JFIF_header = TRUE;
    codec.density_unit = kDensityDotsPerInch;
    codec.X_density = static_cast<UINT16>(picture.pixelsPerMetreX * kMetresPerInch + 0.5);
    codec.Y_density = static_cast<UINT16>(picture.pixelsPerMetreY * kMetresPerInch + 0.5);
  }
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    const std::uint8_t* from =
        &picture.pixels[static_cast<std::size_t>(picture.height - 1 - codec.next_scanline) * picture.stride];
    if (picture.bitCount == 1) {
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. JPEG has no 1-bit
      // form, so bits become grey 0 or 255.
      for (int x = 0; x < picture.width; ++x) row[x] = (from[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    } else {
      std::copy(from, from + picture.width * codec.input_components, row.begin());
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&codec, &pointer, 1);
  }
  jpeg_finish_compress(&codec);
}

}  // namespace

bool JpegSupported() { return true; }

bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
                std::string& error) {
  jpeg_decompress_struct codec;
  ErrorManager errors;
  InstallErrors(errors, &codec.err);
  jpeg_create_decompress(&codec);
  // Receives the rows, so a file that breaks off in an error leaves the caller's picture
  // unchanged.
  Picture decoded;
  bool ok = false;
  if (setjmp(errors.jump) == 0) {
    ok = ReadJpeg(codec, bytes, rules, decoded, error);
  } else {
    error = std::string("malformed JPEG file: ") + errors.message;
  }
  // Reached after success, refusal and jump alike, and frees what libjpeg allocated.
  jpeg_destroy_decompress(&codec);
  if (ok) picture = std::move(decoded);
  return ok;
}

bool WriteJpegFile(const Picture& picture, const std::string& path, std::string& error) {
  // Checked before OutputFile is made, so a refused depth does not truncate an existing file.
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) {
    error = "JPEG files are written from 24-, 8- and 1-bit pictures only";
    return false;
  }
  OutputFile file(path, error);
  if (!file.Opened()) return false;
  jpeg_compress_struct codec;
  ErrorManager errors;
  InstallErrors(errors, &codec.err);
  jpeg_create_compress(&codec);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 3);
  if (setjmp(errors.jump) == 0) {
    WriteJpeg(codec, file.Handle(), picture, row);
  } else {
    // Marks the file as failed, so that Finish removes it and returns false.
    file.Fail(errors.message);
  }
  jpeg_destroy_compress(&codec);
  return file.Finish();
}

#endif

}  // namespace picturefiles
