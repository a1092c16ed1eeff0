// The BMP reader and writer (see bmp_files.h). The reader takes the file
// apart in three steps: the headers (depth, compression, size, where the
// pixels are), the colour table, and the rows, which come either straight
// from the file (uncompressed, either row order), through the run-length
// decoder (bmp_rle.h), or through the bit-field masks (16 and 32 bit).
#include "bmp_files.h"

#include <cstring>

#include "BitmapImage.h"
#include "bmp_rle.h"
#include "file_errors.h"
#include "image/bitmap_file_headers.h"

namespace picturefiles {
namespace {

// Turns the bytes of a BMP file into a Picture plus its palette, and writes a Picture back out as
// a BMP file. DecodeBmp first has ReadLayout fill a BmpLayout, the state that the later steps
// share. The row code then indexes the file by those values without checking them again, so a new
// form or field has to be checked in ReadLayout. Writing takes its headers from the card image
// library and leaves file errors and clean-up to OutputFile.
constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::int64_t kInfoHeaderBytes = 40;  // BITMAPINFOHEADER; V4 and V5 headers extend it
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// Puts the bytes together low byte first, as BMP stores them, so the host's byte order and the
// alignment of the address do not matter: 0x36 0x00 gives 54.
std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (std::uint32_t(at[1]) << 8); }
std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | (Get16(at + 2) << 16); }
void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What the headers say, checked against each other and the file's length.
struct BmpLayout {
  int width;
  int height;
  bool topDown;
  int fileBitCount;  // as stored: 1, 4, 8, 16, 24 or 32
  int bitCount;      // as read: 1, 8, 24 or 32
  std::uint32_t compression;
  int fileStride;  // bytes a stored row (uncompressed)
  std::int64_t infoBytes;
  // Counted from the start of the file. It is 64-bit because the header value can be anything up
  // to 2^32 - 1 until ReadLayout has compared it with the file's length.
  std::int64_t pixelOffset;
  std::int64_t dataBytes;  // bytes of pixel data in the file from pixelOffset
  std::uint32_t colorsUsed;
  // Stay 0 for the palette forms and for 24 bit, whose rows do not go through Channel.
  std::uint32_t masks[3];  // red, green, blue of the bit-field forms
  std::int32_t pixelsPerMetreX, pixelsPerMetreY;
};

// Returns false so that a check can set the reason and leave in one statement.
bool Refuse(std::string& error, const char* why) {
  error = why;
  return false;
}

// Later steps choose their path from depth and compression together, so a pair let in here needs a
// matching branch in ReadBitCount, ReadMasks and ConvertRow, or in the run-length decoder.
bool KnownForm(int bitCount, std::uint32_t compression) {
  switch (compression) {
    case kUncompressed:
      return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
             bitCount == 32;
    case kRle8:
      return bitCount == 8;
    case kRle4:
      return bitCount == 4;
    case kBitFields:
    case kAlphaBitFields:
      return bitCount == 16 || bitCount == 32;
    default:
      return false;
  }
}

// The depth a stored form is read into.
int ReadBitCount(const BmpLayout& layout, const ReadRules& rules) {
  switch (layout.fileBitCount) {
    case 1:
      return 1;
    case 4:
    case 8:
      return 8;
    case 32:
      // Bit-field files become 24-bit even where the rules read 32 bit: their channels may lie
      // anywhere in the value and have to be pulled out through the masks.
      return layout.compression == kUncompressed && rules.readsThirtyTwoBit ? 32 : 24;
    default:
      return 24;
  }
}

// The masks of the bit-field forms: in the V4/V5 header, or in the 12
// bytes after a 40-byte header; 16-bit files without them are 5-5-5.
bool ReadMasks(const std::vector<std::uint8_t>& bytes, BmpLayout& layout, std::string& error) {
  if (layout.compression == kUncompressed) {
    if (layout.fileBitCount == 16)
      layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
    if (layout.fileBitCount == 32)
      layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
    return true;
  }
  if (layout.compression != kBitFields && layout.compression != kAlphaBitFields) return true;
  // Offset 54 serves both header forms: the masks follow a 40-byte header directly, and they are
  // the first fields that a V4 or V5 header adds to those 40 bytes.
  const std::int64_t at = kFileHeaderBytes + kInfoHeaderBytes;
  if (at + 12 > static_cast<std::int64_t>(bytes.size())) return Refuse(error, "BMP bit-field masks missing");
  // Only red, green and blue are read; a fourth mask for alpha is ignored.
  for (int i = 0; i < 3; ++i) layout.masks[i] = Get32(bytes.data() + at + 4 * i);
  // Channel searches for a mask's lowest set bit and divides by the shifted mask, so a mask of 0
  // must not get that far.
  if (layout.masks[0] == 0 || layout.masks[1] == 0 || layout.masks[2] == 0) {
    return Refuse(error, "BMP bit-field masks are empty");
  }
  return true;
}

// Needs compression and bitCount in the layout already, so ReadForm has to run first.
bool ReadSize(const std::uint8_t* info, const ReadRules& rules, BmpLayout& layout, std::string& error) {
  const std::int32_t width = static_cast<std::int32_t>(Get32(info + 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(Get32(info + 8));
  layout.topDown = rawHeight < 0;
  // Widened before the sign is changed, because -2147483648 has no positive counterpart in 32
  // bits.
  const std::int64_t height = layout.topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  if (width < 1 || height < 1 || width > rules.maxSide || height > rules.maxSide) {
    return Refuse(error, "BMP size out of range");
  }
  if (layout.topDown && (layout.compression == kRle8 || layout.compression == kRle4)) {
    return Refuse(error, "a run-length BMP file cannot be top-down");
  }
  layout.width = width;
  layout.height = static_cast<int>(height);
  // The limit applies to the picture as read, not as stored: a 4-bit file is measured at 8 bits a
  // pixel. Checking here keeps DecodeBmp from allocating for an oversized header.
  const std::int64_t outBytes = static_cast<std::int64_t>(RowStride(width, layout.bitCount)) * height;
  if (outBytes > rules.maxPictureBytes) return Refuse(error, "BMP picture too large");
  return true;
}

bool ReadForm(const std::uint8_t* info, const ReadRules& rules, BmpLayout& layout, std::string& error) {
  layout.fileBitCount = static_cast<int>(Get16(info + 14));
  layout.compression = Get32(info + 16);
  if (Get16(info + 12) != 1) return Refuse(error, "BMP file with more than one plane");
  if (!KnownForm(layout.fileBitCount, layout.compression)) {
    return Refuse(error, "unsupported BMP form (read: 1, 4, 8, 16, 24 and 32 bit, RLE4, RLE8, bit fields)");
  }
  layout.bitCount = ReadBitCount(layout, rules);
  return true;
}

bool ReadLayout(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, BmpLayout& layout,
                std::string& error) {
  // The fixed header fields are read without further checks below, which this minimum of 54 bytes
  // makes possible.
  const std::int64_t fileBytes = static_cast<std::int64_t>(bytes.size());
  if (fileBytes < kFileHeaderBytes + kInfoHeaderBytes || !LooksLikeBmp(bytes)) {
    return Refuse(error, "not a BMP file, or its headers are cut short");
  }
  const std::uint8_t* info = bytes.data() + kFileHeaderBytes;
  layout.pixelOffset = Get32(bytes.data() + 10);
  layout.infoBytes = Get32(info);
  if (layout.infoBytes < kInfoHeaderBytes || kFileHeaderBytes + layout.infoBytes > fileBytes) {
    return Refuse(error, "unsupported BMP header (only Windows BMP headers of 40 bytes or more)");
  }
  // The order matters: ReadForm sets the depth and compression that ReadSize and ReadMasks work
  // from.
  if (!ReadForm(info, rules, layout, error) || !ReadSize(info, rules, layout, error)) return false;
  if (!ReadMasks(bytes, layout, error)) return false;
  layout.pixelsPerMetreX = static_cast<std::int32_t>(Get32(info + 24));
  layout.pixelsPerMetreY = static_cast<std::int32_t>(Get32(info + 28));
  layout.colorsUsed = Get32(info + 32);
  // Masks behind a 40-byte header are not counted in infoBytes, so the earliest pixel offset is
  // then 14 + 40 + 12 = 66 instead of 54. Longer headers contain them.
  const std::int64_t masksBytes =
      layout.infoBytes == kInfoHeaderBytes &&
              (layout.compression == kBitFields || layout.compression == kAlphaBitFields)
          ? 12
          : 0;
  if (layout.pixelOffset < kFileHeaderBytes + layout.infoBytes + masksBytes ||
      layout.pixelOffset > fileBytes) {
    return Refuse(error, "BMP pixel data missing or cut short");
  }
  layout.dataBytes = fileBytes - layout.pixelOffset;
  const bool runLength = layout.compression == kRle8 || layout.compression == kRle4;
  // Rows are padded to whole 32-bit units. For 3 pixels of 24 bits, (72 + 31) / 32 * 4 is 12
  // bytes, 9 of them pixels.
  layout.fileStride =
      static_cast<int>((static_cast<std::int64_t>(layout.width) * layout.fileBitCount + 31) / 32 * 4);
  // The stored length of run-length data cannot be told from the size, so only uncompressed rows
  // are measured here; DecodeRle checks its stream as it reads.
  if (!runLength && static_cast<std::int64_t>(layout.fileStride) * layout.height > layout.dataBytes) {
    return Refuse(error, "BMP pixel data missing or cut short");
  }
  return true;
}

// The colour table lies between the headers and the pixels; the header's
// count of colours used (0, or more than the depth has, meaning all).
void ReadPalette(const std::vector<std::uint8_t>& bytes, const BmpLayout& layout, BmpPicture& bmp) {
  // Depths above 8 bit get 0 entries whatever colorsUsed says, since any count above 0 is then too
  // large and falls back to that maximum.
  const int maxEntries = layout.fileBitCount > 8 ? 0 : 1 << layout.fileBitCount;
  const bool all = layout.colorsUsed == 0 || layout.colorsUsed > static_cast<std::uint32_t>(maxEntries);
  bmp.paletteEntries = all ? maxEntries : static_cast<int>(layout.colorsUsed);
  const std::int64_t paletteStart = kFileHeaderBytes + layout.infoBytes;
  // Entries take 4 bytes each and must end before the pixels. An 8-bit file that asks for 256
  // colours but has pixelOffset 454 after a 40-byte header has room for (454 - 54) / 4 = 100; the
  // other 156 stay black.
  const std::int64_t room = (layout.pixelOffset - paletteStart) / 4;
  bmp.paletteEntriesStored = static_cast<int>(bmp.paletteEntries < room ? bmp.paletteEntries : room);
  if (bmp.paletteEntriesStored < 0) bmp.paletteEntriesStored = 0;
  for (PaletteEntry& entry : bmp.palette) entry = PaletteEntry{0, 0, 0};
  for (int i = 0; i < bmp.paletteEntriesStored; ++i) {
    const std::uint8_t* e = bytes.data() + paletteStart + 4 * i;
    // The fourth byte of a stored entry is skipped.
    bmp.palette[i] = PaletteEntry{e[0], e[1], e[2]};
  }
}

// A mask's field scaled to 0-255.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
  // The mask must not be 0, or the search for its lowest bit finds no end.
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // 64 bits, because a field as wide as 32 bits times 255 would overflow 32.
  const std::uint64_t field = (value & mask) >> shift;
  const std::uint64_t top = mask >> shift;
  // Adding half of top rounds to the nearest value. With a 5-bit mask top is 31, so field 16 gives
  // (4080 + 15) / 31 = 132 and field 31 gives 255.
  return static_cast<std::uint8_t>((field * 255u + top / 2) / top);
}

// One stored row into a row of the picture as read.
void ConvertRow(const std::uint8_t* from, const BmpLayout& layout, std::uint8_t* to) {
  // Depths that are kept (1, 8, 24 and unmasked 32 bit) are copied whole, row padding included.
  if (layout.fileBitCount == layout.bitCount) {
    std::memcpy(to, from, static_cast<std::size_t>(RowStride(layout.width, layout.bitCount)));
    return;
  }
  for (int x = 0; x < layout.width; ++x) {
    if (layout.fileBitCount == 4) {
      // The left pixel sits in the high half of the byte: 0xA3 becomes the indices 10 and 3.
      to[x] = static_cast<std::uint8_t>(x % 2 == 0 ? from[x / 2] >> 4 : from[x / 2] & 0x0F);
      continue;
    }
    const std::uint32_t value = layout.fileBitCount == 16 ? Get16(from + 2 * x) : Get32(from + 4 * x);
    // Pixels are stored blue, green, red, while the masks are held red first, hence the reversed
    // indices.
    to[3 * x] = Channel(value, layout.masks[2]);
    to[3 * x + 1] = Channel(value, layout.masks[1]);
    to[3 * x + 2] = Channel(value, layout.masks[0]);
  }
}

void CopyRows(const std::vector<std::uint8_t>& bytes, const BmpLayout& layout, Picture& picture) {
  const std::size_t stride = static_cast<std::size_t>(picture.stride);
  for (int row = 0; row < layout.height; ++row) {
    // A top-down file of 3 rows gives stored row 2 to picture row 0, because the picture starts
    // with its bottom row.
    const std::int64_t from = layout.topDown ? layout.height - 1 - row : row;
    ConvertRow(bytes.data() + layout.pixelOffset + from * layout.fileStride, layout,
               &picture.pixels[row * stride]);
  }
}

// Zero and negative resolutions become 0, which WriteBmpFile takes as no resolution.
double PixelsPerMetre(std::int32_t value) { return value > 0 ? static_cast<double>(value) : 0.0; }

}  // namespace

bool DecodeBmp(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, BmpPicture& bmp,
               std::string& error) {
  BmpLayout layout{};
  if (!ReadLayout(bytes, rules, layout, error)) return false;
  // Built aside and moved into bmp only after the last step that can fail, so a refused file
  // leaves bmp as it was.
  Picture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  picture.bitCount = layout.bitCount;
  picture.stride = RowStride(layout.width, layout.bitCount);
  // The zeros are needed by DecodeRle, which leaves pixels that a stream skips or never reaches
  // untouched.
  picture.pixels.assign(static_cast<std::size_t>(picture.stride) * layout.height, 0);
  picture.pixelsPerMetreX = PixelsPerMetre(layout.pixelsPerMetreX);
  picture.pixelsPerMetreY = PixelsPerMetre(layout.pixelsPerMetreY);
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    const RleStream stream{bytes.data() + layout.pixelOffset, static_cast<std::size_t>(layout.dataBytes)};
    if (!DecodeRle(stream, layout.compression == kRle4, picture, error)) return false;
  } else {
    CopyRows(bytes, layout, picture);
  }
  ReadPalette(bytes, layout, bmp);
  bmp.picture = std::move(picture);
  return true;
}

// For callers that need only success or failure; the reason is dropped.
bool WriteBmpFile(const Picture& picture, const std::string& path) {
  std::string error;
  return WriteBmpFile(picture, path, error);
}

bool WriteBmpFile(const Picture& picture, const std::string& path, std::string& error) {
  BitmapImage image = {};
  image.width = picture.width;
  image.height = picture.height;
  image.bitCount = picture.bitCount;
  image.stride = picture.stride;
  image.imageSize = picture.stride * picture.height;
  unsigned char headers[cardimage::kBitmapHeadersMaxBytes];
  const int headerBytes = cardimage::ComposeBitmapHeaders(image, headers);
  // Also refuses a pixel buffer shorter than stride times height, since that many bytes are
  // written from it below. Both checks come before OutputFile, which would truncate an existing
  // file.
  if (headerBytes == 0 || picture.pixels.size() < static_cast<std::size_t>(image.imageSize)) {
    return Refuse(error, "BMP files are written from 24-, 8- and 1-bit pictures only");
  }
  // The picture's own resolution where it has one, else the composer's.
  if (picture.pixelsPerMetreX > 0 && picture.pixelsPerMetreY > 0) {
    // Offsets 38 and 42 are the fields ReadLayout reads at info + 24 and info + 28, behind the
    // 14-byte file header. Adding 0.5 rounds to the nearest whole number.
    Put32(headers + 38, static_cast<std::uint32_t>(picture.pixelsPerMetreX + 0.5));
    Put32(headers + 42, static_cast<std::uint32_t>(picture.pixelsPerMetreY + 0.5));
  }
  OutputFile file(path, error);
  if (!file.Opened()) return false;
  // Write results are not tested here: OutputFile keeps the first failure, skips later writes and
  // reports it from Finish.
  file.Write(headers, static_cast<std::size_t>(headerBytes));
  file.Write(picture.pixels.data(), static_cast<std::size_t>(image.imageSize));
  return file.Finish();
}

}  // namespace picturefiles
