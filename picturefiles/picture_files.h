// The picture-file module of the tools and the simulated unit: BMP files
// (bmp_files.h), PNG files (png_files.h) and whole files into memory
// (whole_file.h). This header holds what they share: the picture as it
// comes out of a file and goes into one, in the layout of the card image
// library's buffers (rows of BMP stride, a multiple of 4 bytes; row 0
// first in the buffer and the bottom row as a viewer shows it, as BMP
// files store their rows), and the rules a caller reads by. What the
// pixels mean beyond that (a palette's colours, grey levels) is the
// caller's to decide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picturefiles {

struct Picture {
  int width = 0;
  int height = 0;
  int bitCount = 0;                  // 32 (blue, green, red, unused), 24 (blue, green, red), 8 or 1
  int stride = 0;                    // bytes a row, a multiple of 4
  std::vector<std::uint8_t> pixels;  // stride x height bytes
  // The resolution the file gives (BMP and PNG store pixels a metre, TIFF
  // and JPEG a unit of their own); 0 when it gives none. Writers keep it.
  double pixelsPerMetreX = 0;
  double pixelsPerMetreY = 0;
};

constexpr double kMetresPerInch = 0.0254;

// The kinds of picture file, told apart by their first bytes or by a
// name's extension.
enum class FileFormat { kUnknown, kBmp, kPng, kJpeg, kTiff };

FileFormat FormatOfBytes(const std::vector<std::uint8_t>& bytes);
// By extension, in any case: .bmp, .png, .jpg/.jpeg, .tif/.tiff.
FileFormat FormatOfName(const std::string& path);
// True when this build reads and writes the format (BMP always; PNG also
// on Windows; JPEG and TIFF where the build has libjpeg and libtiff).
bool FormatSupported(FileFormat format);
// "BMP, PNG, JPEG and TIFF": the formats this build reads and writes.
std::string SupportedFormatNames();

// What a reader accepts beyond well-formed files: the largest side and
// byte size of a picture, and whether 32-bit BMP pixels are read.
struct ReadRules {
  int maxSide;
  std::int64_t maxPictureBytes;
  bool readsThirtyTwoBit;
};

// Bytes a row of width pixels of bitCount bits (32, 24, 8 or 1) take, or 0
// for another depth.
int RowStride(int width, int bitCount);

// True when bytes start like a BMP file ("BM"), or with the PNG signature.
bool LooksLikeBmp(const std::vector<std::uint8_t>& bytes);
bool LooksLikePng(const std::vector<std::uint8_t>& bytes);

}  // namespace picturefiles
