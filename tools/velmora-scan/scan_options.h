// The command line of velmora-scan.
//
//   velmora-scan [-o BASE] [-t THRESHOLD] [-w SECONDS]
//   velmora-scan --help | --version
//
//   -o, --output BASE       the picture file name or base (default "card"):
//                           one side gives BASE (".bmp" added unless it ends
//                           so), two sides BASE-0.bmp and BASE-1.bmp
//   -t, --threshold N       brightness threshold of the card, 0-255 (0: the
//                           card image library's default; default 80)
//   -w, --wait SECONDS      wait up to this long for the unit to become idle
//                           before reading (a card still being fed or
//                           scanned); default 0
#pragma once

#include <string>

struct ScanOptions {
  std::string output = "card";
  int threshold = 80;
  int waitSeconds = 0;
  bool help = false;
  bool version = false;
};

// False, with the reason in *error, for a bad command line.
bool ParseScanOptions(int argc, char** argv, ScanOptions* options, std::string* error);

extern const char kScanUsage[];
