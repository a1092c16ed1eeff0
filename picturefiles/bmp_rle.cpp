// The RLE8 and RLE4 decoder (see bmp_rle.h).
#include "bmp_rle.h"

namespace picturefiles {
namespace {

struct Cursor {
  std::size_t at = 0;  // in the stream
  int x = 0;
  int y = 0;  // the row being written, 0 = bottom
};

bool Refuse(std::string& error) {
  error = "run-length BMP data runs outside the picture or is cut short";
  return false;
}

// Puts count indices at the cursor; index k is pick(k). Indices past the
// row's last pixel are dropped: encoders write the row's padding too.
template <typename Pick>
bool PutPixels(Picture& picture, Cursor& cursor, int count, Pick pick) {
  if (cursor.y >= picture.height) return false;
  std::uint8_t* row = &picture.pixels[static_cast<std::size_t>(cursor.y) * picture.stride];
  const int fits = count < picture.width - cursor.x ? count : picture.width - cursor.x;
  for (int k = 0; k < fits; ++k) row[cursor.x + k] = pick(k);
  cursor.x = cursor.x + count < picture.width ? cursor.x + count : picture.width;
  return true;
}

// A literal run of count indices: bytes (RLE8) or nibbles (RLE4), padded
// to an even number of bytes.
bool PutLiteral(const RleStream& stream, bool fourBit, Picture& picture, Cursor& cursor, int count) {
  const std::size_t bytes =
      fourBit ? (static_cast<std::size_t>(count) + 1) / 2 : static_cast<std::size_t>(count);
  const std::size_t padded = bytes + (bytes & 1);
  if (padded > stream.size - cursor.at) return false;
  const std::uint8_t* data = stream.bytes + cursor.at;
  const bool put = PutPixels(picture, cursor, count, [&](int k) {
    if (!fourBit) return data[k];
    return static_cast<std::uint8_t>(k % 2 == 0 ? data[k / 2] >> 4 : data[k / 2] & 0x0F);
  });
  cursor.at += padded;
  return put;
}

// An escape code (first byte 0). Returns false on an error, *ended on the
// end of the picture.
bool Escape(const RleStream& stream, bool fourBit, Picture& picture, Cursor& cursor, std::uint8_t code,
            bool* ended) {
  switch (code) {
    case 0:
      cursor.x = 0;
      ++cursor.y;
      return true;
    case 1:
      *ended = true;
      return true;
    case 2: {
      if (stream.size - cursor.at < 2) return false;
      const int dx = stream.bytes[cursor.at];
      const int dy = stream.bytes[cursor.at + 1];
      cursor.at += 2;
      cursor.x = cursor.x + dx < picture.width ? cursor.x + dx : picture.width;
      cursor.y += dy;
      return cursor.y < picture.height;
    }
    default:
      return PutLiteral(stream, fourBit, picture, cursor, code);
  }
}

}  // namespace

bool DecodeRle(const RleStream& stream, bool fourBit, Picture& picture, std::string& error) {
  Cursor cursor;
  bool ended = false;
  while (!ended && stream.size - cursor.at >= 2) {
    // After the last row only the end codes may follow.
    if (cursor.y >= picture.height && !(stream.bytes[cursor.at] == 0 && stream.bytes[cursor.at + 1] <= 1)) {
      return Refuse(error);
    }
    const std::uint8_t first = stream.bytes[cursor.at];
    const std::uint8_t second = stream.bytes[cursor.at + 1];
    cursor.at += 2;
    if (first == 0) {
      if (!Escape(stream, fourBit, picture, cursor, second, &ended)) return Refuse(error);
      continue;
    }
    const bool put = PutPixels(picture, cursor, first, [&](int k) {
      if (!fourBit) return second;
      return static_cast<std::uint8_t>(k % 2 == 0 ? second >> 4 : second & 0x0F);
    });
    if (!put) return Refuse(error);
  }
  return true;
}

}  // namespace picturefiles
