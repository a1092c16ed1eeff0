// The command line of velmora-scan.
//
//   velmora-scan [-d C] [-o BASE] [-t N] [-w SECONDS] [--format F] [--batch[=COUNT]]
//   velmora-scan -L | --version | --help
//
// Values follow their option as the next argument or, for the long forms,
// after "=" (--batch takes its count only so).
#pragma once

#include <string>

// The picture file formats the tool writes; the library writes BMP and the
// tool converts the others from it.
enum class PictureFormat { kBmp, kPng, kTiff, kJpeg };

struct ScanOptions {
  std::string output = "card";  // base name, without the format's extension
  int threshold = 80;
  int waitSeconds = 0;
  char device = 0;  // 0: the first unit that answers
  PictureFormat format = PictureFormat::kBmp;
  bool batch = false;
  int batchCount = 0;  // 0: until Ctrl-C
  bool list = false;
  bool version = false;
  bool help = false;
};

// False, with the reason in *error, for a bad command line.
bool ParseScanOptions(int argc, const char* const* argv, ScanOptions* options, std::string* error);

// The extension of a format, with its dot (".bmp", ".png", ".tif", ".jpg").
const char* FormatExtension(PictureFormat format);

extern const char kScanUsage[];
