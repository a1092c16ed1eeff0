// The device library's BMP writer (see picture_bmp_writer.h). Headers are
// put together byte by byte in little-endian order, independent of the
// host's byte order.
#include "picture/picture_bmp_writer.h"

#include <cstdint>
#include <cstdio>

#include "platform/file_names.h"

namespace device {
namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kGreyLevels = 256;
constexpr std::uint32_t kPixelsPerMetre = 2834;  // 72 dots an inch

void PutU16(unsigned char* out, std::uint32_t value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
}

void PutU32(unsigned char* out, std::uint32_t value) {
  PutU16(out, value);
  PutU16(out + 2, value >> 16);
}

bool WriteAll(std::FILE* file, const void* bytes, std::size_t count) {
  return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

bool WriteHeadersAndRows(std::FILE* file, const BitmapImage& picture) {
  const std::uint32_t imageSize = static_cast<std::uint32_t>(picture.imageSize);
  unsigned char fileHeader[kFileHeaderBytes] = {'B', 'M'};
  PutU32(fileHeader + 2, imageSize + kPictureBmpPixelOffset);
  PutU32(fileHeader + 10, kPictureBmpPixelOffset);

  unsigned char infoHeader[kInfoHeaderBytes] = {};
  PutU32(infoHeader + 0, kInfoHeaderBytes);
  PutU32(infoHeader + 4, static_cast<std::uint32_t>(picture.width));
  PutU32(infoHeader + 8, static_cast<std::uint32_t>(picture.height));
  PutU16(infoHeader + 12, 1);  // planes
  PutU16(infoHeader + 14, 8);  // bits a pixel
  PutU32(infoHeader + 20, imageSize);
  PutU32(infoHeader + 24, kPixelsPerMetre);
  PutU32(infoHeader + 28, kPixelsPerMetre);

  unsigned char colourTable[kGreyLevels * 4] = {};
  for (int i = 0; i < kGreyLevels; ++i) {
    colourTable[4 * i + 0] = static_cast<unsigned char>(i);  // blue
    colourTable[4 * i + 1] = static_cast<unsigned char>(i);  // green
    colourTable[4 * i + 2] = static_cast<unsigned char>(i);  // red
  }

  if (!WriteAll(file, fileHeader, sizeof fileHeader) || !WriteAll(file, infoHeader, sizeof infoHeader) ||
      !WriteAll(file, colourTable, sizeof colourTable)) {
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  for (int y = picture.height - 1; y >= 0; --y) {
    if (!WriteAll(file, picture.pixels + std::size_t(y) * stride, stride)) return false;
  }
  return true;
}

}  // namespace

int WritePictureBmp(const BitmapImage& picture, const char* fileName) {
  if (picture.bitCount != 8 || picture.height < 0 || picture.stride < 0 ||
      (picture.height > 0 && picture.pixels == nullptr)) {
    return 0;
  }
  // A file the caller had (or a device node, a link) is never removed, only
  // a file this writer created.
  const bool existedBefore = platform::NameExists(fileName);
  std::FILE* file = std::fopen(fileName, "wb");
  if (file == nullptr) return 0;
  const bool written = WriteHeadersAndRows(file, picture);
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return 1;
  if (!existedBefore) std::remove(fileName);
  return 0;
}

}  // namespace device
