// The device library's BMP writer (see picture_bmp_writer.h). The headers
// and the grey colour table come from the card image library's composer
// (cardimage/image/bitmap_file_headers.h), which puts them together byte
// by byte in little-endian order, independent of the host's byte order;
// this writer then stores the rows from the last to row 0. The file is
// written whole beside its name and then takes the name
// (platform/file_replacement.h); a failure is noted with the platform's
// reason (state/last_error.h).
#include "picture/picture_bmp_writer.h"

#include <cstdint>

#include "image/bitmap_file_headers.h"
#include "platform/failure.h"
#include "state/last_error.h"

namespace device {
namespace {

void NoteNotWritten(platform::FileReplaceResult result, const char* fileName) {
  const char* reason = platform::LastFailureText();
  switch (result) {
    case platform::FileReplaceResult::kNotCreated:
      NoteError(VELMORA_ERROR_FILE_NOT_WRITTEN, "cannot create a file beside %s: %s", fileName, reason);
      break;
    case platform::FileReplaceResult::kNotRenamed:
      NoteError(VELMORA_ERROR_FILE_NOT_WRITTEN,
                "cannot put the new %s in place: %s; the name keeps what it held", fileName, reason);
      break;
    default:  // refused at the name, or a write or the flush fell short
      NoteError(VELMORA_ERROR_FILE_NOT_WRITTEN, "cannot write %s: %s; the name keeps what it held", fileName,
                reason);
      break;
  }
}

}  // namespace

platform::FileReplaceResult WritePictureFile(const BitmapImage& picture, const char* fileName) {
  unsigned char headers[cardimage::kBitmapHeadersMaxBytes];
  const int headerBytes = picture.bitCount != 8 || picture.height < 0 || picture.stride < 0 ||
                                  (picture.height > 0 && picture.pixels == nullptr)
                              ? 0
                              : cardimage::ComposeBitmapHeaders(picture, headers);
  if (headerBytes == 0) {
    NoteError(VELMORA_ERROR_INTERNAL, "not an 8-bit picture for %s", fileName);
    return platform::FileReplaceResult::kNotCreated;
  }

  platform::FileReplacement file(fileName);
  file.Write(headers, static_cast<std::size_t>(headerBytes));
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  for (int y = picture.height - 1; y >= 0 && stride > 0; --y) {
    if (!file.Write(picture.pixels + std::size_t(y) * stride, stride)) break;
  }
  const platform::FileReplaceResult result = file.Finish();
  if (result != platform::FileReplaceResult::kReplaced) NoteNotWritten(result, fileName);
  return result;
}

int WritePictureBmp(const BitmapImage& picture, const char* fileName) {
  return WritePictureFile(picture, fileName) == platform::FileReplaceResult::kReplaced ? 1 : 0;
}

}  // namespace device
