// The device library's BMP writer (see picture_bmp_writer.h). The headers
// and the grey colour table come from the card image library's composer
// (cardimage/image/bitmap_file_headers.h), which puts them together byte
// by byte in little-endian order, independent of the host's byte order;
// this writer then stores the rows from the last to row 0.
#include "picture/picture_bmp_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "image/bitmap_file_headers.h"
#include "platform/file_names.h"
#include "state/last_error.h"

namespace device {
namespace {

bool WriteAll(std::FILE* file, const void* bytes, std::size_t count) {
  return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

bool WriteHeadersAndRows(std::FILE* file, const BitmapImage& picture) {
  unsigned char headers[cardimage::kBitmapHeadersMaxBytes];
  const int headerBytes = cardimage::ComposeBitmapHeaders(picture, headers);
  if (headerBytes == 0 || !WriteAll(file, headers, static_cast<std::size_t>(headerBytes))) return false;
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  for (int y = picture.height - 1; y >= 0; --y) {
    if (!WriteAll(file, picture.pixels + std::size_t(y) * stride, stride)) return false;
  }
  return true;
}

// errno in words, or a plain phrase when the C library set none.
const char* SystemReason(int error) { return error != 0 ? std::strerror(error) : "the write fell short"; }

}  // namespace

int WritePictureBmp(const BitmapImage& picture, const char* fileName) {
  if (picture.bitCount != 8 || picture.height < 0 || picture.stride < 0 ||
      (picture.height > 0 && picture.pixels == nullptr)) {
    NoteError(VELMORA_ERROR_INTERNAL, "not an 8-bit picture for %s", fileName);
    return 0;
  }
  // A file the caller had (or a device node, a link) is never removed, only
  // a file this writer created.
  const bool existedBefore = platform::NameExists(fileName);
  errno = 0;
  std::FILE* file = std::fopen(fileName, "wb");
  if (file == nullptr) {
    NoteError(VELMORA_ERROR_FILE_NOT_WRITTEN, "cannot create %s: %s", fileName, SystemReason(errno));
    return 0;
  }
  errno = 0;
  const bool written = WriteHeadersAndRows(file, picture);
  int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (error == 0) error = errno;
  if (written && closed) return 1;
  if (!existedBefore) std::remove(fileName);
  NoteError(VELMORA_ERROR_FILE_NOT_WRITTEN, "cannot write %s: %s; nothing was kept of it", fileName,
            SystemReason(error));
  return 0;
}

}  // namespace device
