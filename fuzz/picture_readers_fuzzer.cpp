// Fuzz target: the picture-file readers of picturefiles/ (BMP in all its
// forms, run-length ones included, and PNG).
//
// The input is a whole file, handed to the reader its first bytes name, as
// the tools do. BMP files are read with the widest rules a caller uses
// (32-bit pixels, sides up to 65535; the pixels must lie in the file, so
// a small input cannot ask for a large picture). For PNG input the target
// first rewrites every chunk's CRC to match its bytes, so that mutations
// reach the chunk contents and the decompression instead of stopping at
// the checksum, and reads it both as stored and as grey. PNG files whose
// header asks for more than 4 million pixels are skipped: the readers
// accept up to 30000 x 30000, which a small file can ask for, and one run
// must stay small.
//
// A picture that decodes must be well formed (a depth the reader gives,
// positive size, BMP stride, stride x height bytes, a palette no larger
// than its depth allows) and, at 24, 8 or 1 bit, must come back unchanged
// when it is written (as BMP, and as PNG where the build has it) and read
// again: the pixel bits of each row for PNG, every byte (padding
// included) for BMP.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bmp_files.h"
#include "picture_files.h"
#include "png_files.h"
#include "whole_file.h"

namespace {

constexpr uint64_t kMaxPngPixels = 4u << 20;
constexpr size_t kMaxRoundTripBytes = 1u << 20;
constexpr int64_t kMaxFileBytes = int64_t{1} << 30;
constexpr picturefiles::ReadRules kBmpRules = {65535, int64_t{1} << 30, true};
constexpr picturefiles::ReadRules kPngRules = {30000, int64_t{1} << 30, false};

uint32_t GetBigEndian32(const uint8_t* at) {
  return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

void PutBigEndian32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// Rewrites the CRC of every whole chunk after the signature.
void FixChunkChecksums(std::vector<uint8_t>& bytes) {
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint64_t length = GetBigEndian32(&bytes[at]);
    if (length > bytes.size() - at - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4)));
    PutBigEndian32(&bytes[at + 8 + length], crc);
    at += 12 + length;
  }
}

bool AsksForTooManyPixels(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 24) return false;
  return uint64_t{GetBigEndian32(&bytes[16])} * GetBigEndian32(&bytes[20]) > kMaxPngPixels;
}

void CheckWellFormed(const picturefiles::Picture& p) {
  if (p.bitCount != 32 && p.bitCount != 24 && p.bitCount != 8 && p.bitCount != 1) abort();
  if (p.width < 1 || p.height < 1) abort();
  if (p.stride != picturefiles::RowStride(p.width, p.bitCount) || p.stride % 4 != 0) abort();
  if (p.pixels.size() != static_cast<size_t>(p.stride) * p.height) abort();
}

// The pixel bits of each row are equal (padding bits and bytes aside).
bool SamePixels(const picturefiles::Picture& a, const picturefiles::Picture& b) {
  if (a.width != b.width || a.height != b.height || a.bitCount != b.bitCount || a.stride != b.stride) {
    return false;
  }
  const size_t rowBits = static_cast<size_t>(a.width) * a.bitCount;
  for (int y = 0; y < a.height; ++y) {
    const uint8_t* ra = &a.pixels[static_cast<size_t>(y) * a.stride];
    const uint8_t* rb = &b.pixels[static_cast<size_t>(y) * b.stride];
    if (memcmp(ra, rb, rowBits / 8) != 0) return false;
    if (rowBits % 8 != 0) {
      const uint8_t mask = static_cast<uint8_t>(0xFF00 >> (rowBits % 8));
      if ((ra[rowBits / 8] ^ rb[rowBits / 8]) & mask) return false;
    }
  }
  return true;
}

bool ReadBack(const std::string& path, picturefiles::Picture& picture) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!picturefiles::ReadWholeFile(path, kMaxFileBytes, bytes, error)) return false;
  if (!picturefiles::LooksLikeBmp(bytes)) return picturefiles::DecodePng(bytes, kPngRules, picture, error);
  picturefiles::BmpPicture bmp;
  if (!picturefiles::DecodeBmp(bytes, kBmpRules, bmp, error)) return false;
  picture = bmp.picture;
  return true;
}

void CheckRoundTrips(const picturefiles::Picture& picture) {
  if (picture.bitCount == 32 || picture.pixels.size() > kMaxRoundTripBytes) return;
  const std::string bmpPath = "round-trip.bmp";
  picturefiles::Picture again;
  if (!picturefiles::WriteBmpFile(picture, bmpPath) || !ReadBack(bmpPath, again)) abort();
  if (again.pixels != picture.pixels || !SamePixels(again, picture)) abort();
  remove(bmpPath.c_str());

  // A BMP may be wider than the PNG reader's rules take (a run-length file
  // of a few bytes can say 65535 pixels a row): no PNG round trip then.
  if (!picturefiles::PngSupported() || picture.width > kPngRules.maxSide ||
      picture.height > kPngRules.maxSide)
    return;
  const std::string pngPath = "round-trip.png";
  std::string error;
  picturefiles::Picture fromPng;
  if (!picturefiles::WritePngFile(picture, pngPath, error) || !ReadBack(pngPath, fromPng)) abort();
  if (!SamePixels(fromPng, picture)) abort();
  remove(pngPath.c_str());
}

// Every refusal says why; a picture that decodes is checked.
void Check(bool decoded, const std::string& error, const picturefiles::Picture& picture) {
  if (!decoded) {
    if (error.empty()) abort();
    return;
  }
  CheckWellFormed(picture);
  CheckRoundTrips(picture);
}

void CheckBmp(const std::vector<uint8_t>& bytes) {
  picturefiles::BmpPicture bmp;
  std::string error;
  const bool decoded = picturefiles::DecodeBmp(bytes, kBmpRules, bmp, error);
  if (decoded) {
    const int maxEntries = bmp.picture.bitCount > 8 ? 0 : 1 << bmp.picture.bitCount;
    if (bmp.paletteEntries > maxEntries || bmp.paletteEntriesStored > bmp.paletteEntries) abort();
    if (bmp.paletteEntriesStored < 0) abort();
  }
  Check(decoded, error, bmp.picture);
}

void CheckPng(std::vector<uint8_t>& bytes) {
  FixChunkChecksums(bytes);
  if (AsksForTooManyPixels(bytes)) return;
  picturefiles::Picture stored;
  std::string error;
  Check(picturefiles::DecodePng(bytes, kPngRules, stored, error), error, stored);
  picturefiles::Picture grey;
  error.clear();
  const bool decoded = picturefiles::DecodePngAsGrey(bytes, kPngRules, grey, error);
  if (decoded && grey.bitCount != 8) abort();
  Check(decoded, error, grey);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (picturefiles::LooksLikeBmp(bytes)) {
    CheckBmp(bytes);
  } else if (picturefiles::LooksLikePng(bytes)) {
    CheckPng(bytes);
  }
  return 0;
}
