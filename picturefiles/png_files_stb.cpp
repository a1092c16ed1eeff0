// PNG files where the build has no libpng (the Windows build): the
// single-header reader and writer stb_image and stb_image_write (Debian's
// libstb-dev), compiled into this file alone. stb reads any PNG into 8-bit
// samples (grey, grey and alpha, RGB or RGBA); the resolution chunk pHYs,
// which stb does not handle, is read and written here. The decoder works on
// the bytes in memory, under the same size rules as the libpng build.
#include <cstring>

#include "file_errors.h"
#include "png_files.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace picturefiles {
namespace {

std::uint32_t GetBig32(const std::uint8_t* at) {
  return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

void PutBig32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The pHYs chunk, if the file has one in metres: walks the chunks after the
// signature, each length checked against the bytes left.
void ReadResolution(const std::vector<std::uint8_t>& bytes, Picture& picture) {
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::uint64_t length = GetBig32(&bytes[at]);
    if (length > bytes.size() - at - 12) return;
    if (std::memcmp(&bytes[at + 4], "pHYs", 4) == 0 && length == 9 && bytes[at + 16] == 1) {
      picture.pixelsPerMetreX = GetBig32(&bytes[at + 8]);
      picture.pixelsPerMetreY = GetBig32(&bytes[at + 12]);
      return;
    }
    if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) return;  // pHYs comes before the data
    at += 12 + static_cast<std::size_t>(length);
  }
}

bool Refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// Reads the file into `channels` 8-bit samples a pixel (0: as stored).
unsigned char* Load(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, int wanted, int* width,
                    int* height, int* channels, std::string& error) {
  if (!LooksLikePng(bytes)) return Refuse(error, "not a PNG file"), nullptr;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), width, height, channels)) {
    return Refuse(error, std::string("malformed PNG file: ") + stbi_failure_reason()), nullptr;
  }
  if (*width < 1 || *height < 1 || *width > rules.maxSide || *height > rules.maxSide ||
      static_cast<std::int64_t>(RowStride(*width, 24)) * *height > rules.maxPictureBytes) {
    return Refuse(error, "PNG size out of range"), nullptr;
  }
  unsigned char* samples =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), width, height, channels, wanted);
  if (samples == nullptr) Refuse(error, std::string("malformed PNG file: ") + stbi_failure_reason());
  return samples;
}

// Samples of 1 to 4 channels into a grey (8-bit) or BGR (24-bit) picture,
// bottom row first; alpha is dropped.
void FillPicture(const unsigned char* samples, int width, int height, int channels, Picture& picture) {
  const bool grey = channels <= 2;
  picture.width = width;
  picture.height = height;
  picture.bitCount = grey ? 8 : 24;
  picture.stride = RowStride(width, picture.bitCount);
  picture.pixels.assign(static_cast<std::size_t>(picture.stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char* from = samples + static_cast<std::size_t>(y) * width * channels;
    std::uint8_t* to = &picture.pixels[static_cast<std::size_t>(height - 1 - y) * picture.stride];
    for (int x = 0; x < width; ++x) {
      if (grey) {
        to[x] = from[x * channels];
      } else {
        to[3 * x] = from[x * channels + 2];
        to[3 * x + 1] = from[x * channels + 1];
        to[3 * x + 2] = from[x * channels];
      }
    }
  }
}

void CollectBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The pHYs chunk goes right after IHDR (signature 8 bytes, IHDR 25).
void InsertResolution(const Picture& picture, std::vector<std::uint8_t>& png) {
  if (picture.pixelsPerMetreX <= 0 || picture.pixelsPerMetreY <= 0 || png.size() < 33) return;
  std::uint8_t chunk[21];
  PutBig32(chunk, 9);
  std::memcpy(chunk + 4, "pHYs", 4);
  PutBig32(chunk + 8, static_cast<std::uint32_t>(picture.pixelsPerMetreX + 0.5));
  PutBig32(chunk + 12, static_cast<std::uint32_t>(picture.pixelsPerMetreY + 0.5));
  chunk[16] = 1;  // metres
  PutBig32(chunk + 17, Crc32(chunk + 4, 13));
  png.insert(png.begin() + 33, chunk, chunk + sizeof chunk);
}

}  // namespace

bool PngSupported() { return true; }

bool DecodePng(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
               std::string& error) {
  int width = 0, height = 0, channels = 0;
  unsigned char* samples = Load(bytes, rules, 0, &width, &height, &channels, error);
  if (samples == nullptr) return false;
  Picture decoded;
  FillPicture(samples, width, height, channels, decoded);
  stbi_image_free(samples);
  ReadResolution(bytes, decoded);
  picture = std::move(decoded);
  return true;
}

bool DecodePngAsGrey(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
                     std::string& error) {
  int width = 0, height = 0, channels = 0;
  unsigned char* samples = Load(bytes, rules, 1, &width, &height, &channels, error);
  if (samples == nullptr) return false;
  Picture decoded;
  FillPicture(samples, width, height, 1, decoded);
  stbi_image_free(samples);
  picture = std::move(decoded);
  return true;
}

bool WritePngFile(const Picture& picture, const std::string& path, std::string& error) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) {
    return Refuse(error, "PNG files are written from 24-, 8- and 1-bit pictures only");
  }
  // Top row first, grey (1 bit expanded to 0 and 255) or RGB samples.
  const int channels = picture.bitCount == 24 ? 3 : 1;
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(picture.width) * picture.height * channels);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* from =
        &picture.pixels[static_cast<std::size_t>(picture.height - 1 - y) * picture.stride];
    std::uint8_t* to = &samples[static_cast<std::size_t>(y) * picture.width * channels];
    for (int x = 0; x < picture.width; ++x) {
      if (picture.bitCount == 24) {
        to[3 * x] = from[3 * x + 2];
        to[3 * x + 1] = from[3 * x + 1];
        to[3 * x + 2] = from[3 * x];
      } else if (picture.bitCount == 8) {
        to[x] = from[x];
      } else {
        to[x] = (from[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      }
    }
  }
  std::vector<std::uint8_t> png;
  if (!stbi_write_png_to_func(CollectBytes, &png, picture.width, picture.height, channels, samples.data(),
                              picture.width * channels)) {
    return Refuse(error, "cannot encode " + path + " as PNG");
  }
  InsertResolution(picture, png);
  OutputFile file(path, error);
  if (!file.Opened()) return false;
  file.Write(png.data(), png.size());
  return file.Finish();
}

}  // namespace picturefiles
