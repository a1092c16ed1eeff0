// Fuzz target: the picture readers of the carvell tool (BMP and PNG).
//
// The input is a whole file, handed to the reader its first bytes name, as
// the tool does. For PNG input the target first rewrites every chunk's CRC
// to match its bytes, so that mutations reach the chunk contents and the
// decompression instead of stopping at the checksum. PNG files whose
// header asks for more than 4 million pixels are skipped: the reader
// accepts up to 30000 x 30000, which a small file can ask for, and one
// run must stay small.
//
// A picture that decodes must be well formed (depth 24, 8 or 1, positive
// size, BMP stride, stride x height bytes) and must come back unchanged
// when the tool writes it (as BMP, and as PNG where the build has it) and
// reads the file again: the pixel bits of each row for PNG, every byte
// (padding included) for BMP.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bmp_files.h"
#include "loaded_picture.h"
#include "png_files.h"

namespace {

constexpr uint64_t kMaxPngPixels = 4u << 20;
constexpr size_t kMaxRoundTripBytes = 1u << 20;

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

void CheckWellFormed(const carvell_tool::LoadedPicture& p) {
  if (p.bitCount != 24 && p.bitCount != 8 && p.bitCount != 1) abort();
  if (p.width < 1 || p.height < 1) abort();
  if (p.stride != carvell_tool::PictureStride(p.width, p.bitCount) || p.stride % 4 != 0) abort();
  if (p.pixels.size() != static_cast<size_t>(p.stride) * p.height) abort();
}

// The pixel bits of each row are equal (padding bits and bytes aside).
bool SamePixels(const carvell_tool::LoadedPicture& a, const carvell_tool::LoadedPicture& b) {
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

bool ReadBack(const std::string& path, carvell_tool::LoadedPicture& picture) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!carvell_tool::ReadWholeFile(path, bytes, error)) return false;
  if (carvell_tool::LooksLikeBmp(bytes)) return carvell_tool::DecodeBmp(bytes, picture, error);
  return carvell_tool::DecodePng(bytes, picture, error);
}

void CheckRoundTrips(const carvell_tool::LoadedPicture& picture) {
  if (picture.pixels.size() > kMaxRoundTripBytes) return;
  const std::string bmpPath = "round-trip.bmp";
  carvell_tool::LoadedPicture again;
  if (!carvell_tool::WriteBmpFile(picture, bmpPath) || !ReadBack(bmpPath, again)) abort();
  if (again.pixels != picture.pixels || !SamePixels(again, picture)) abort();
  remove(bmpPath.c_str());

  if (!carvell_tool::PngSupported()) return;
  const std::string pngPath = "round-trip.png";
  std::string error;
  carvell_tool::LoadedPicture fromPng;
  if (!carvell_tool::WritePngFile(picture, pngPath, error) || !ReadBack(pngPath, fromPng)) abort();
  if (!SamePixels(fromPng, picture)) abort();
  remove(pngPath.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  carvell_tool::LoadedPicture picture;
  std::string error;
  bool decoded = false;
  if (carvell_tool::LooksLikeBmp(bytes)) {
    decoded = carvell_tool::DecodeBmp(bytes, picture, error);
  } else if (carvell_tool::LooksLikePng(bytes)) {
    FixChunkChecksums(bytes);
    if (AsksForTooManyPixels(bytes)) return 0;
    decoded = carvell_tool::DecodePng(bytes, picture, error);
  } else {
    return 0;
  }
  if (!decoded) {
    if (error.empty()) abort();  // every refusal says why
    return 0;
  }
  CheckWellFormed(picture);
  CheckRoundTrips(picture);
  return 0;
}
