// The command line of velmora-scan (see scan_options.h).
#include "scan_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr long kMaxWaitSeconds = 3600;

bool ParseRange(const std::string& text, long low, long high, int* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

const char kScanUsage[] =
    "usage: velmora-scan [-o BASE] [-t THRESHOLD] [-w SECONDS]\n"
    "       velmora-scan --help | --version\n"
    "Opens the unit, reads the scanned card into 8-bit grey BMP files (scaled\n"
    "to two thirds, turned upright and cropped to the card), closes the unit\n"
    "and prints the files it wrote.\n"
    "  -o, --output BASE     file name or base (default card): one side gives\n"
    "                        BASE.bmp, two sides BASE-0.bmp and BASE-1.bmp\n"
    "  -t, --threshold N     card brightness threshold 0-255 (0: library default;\n"
    "                        default 80)\n"
    "  -w, --wait SECONDS    wait up to SECONDS for the unit to become idle\n"
    "                        (default 0)\n";

bool ParseScanOptions(int argc, char** argv, ScanOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-h" || option == "--help") {
      options->help = true;
      continue;
    }
    if (option == "--version") {
      options->version = true;
      continue;
    }
    if (i + 1 >= argc) {
      *error = "unknown option or missing value: " + option;
      return false;
    }
    const std::string value = argv[++i];
    if (option == "-o" || option == "--output") {
      if (value.empty()) {
        *error = "the output name is empty";
        return false;
      }
      options->output = value;
    } else if (option == "-t" || option == "--threshold") {
      if (!ParseRange(value, 0, 255, &options->threshold)) {
        *error = "the threshold must be 0 to 255: " + value;
        return false;
      }
    } else if (option == "-w" || option == "--wait") {
      if (!ParseRange(value, 0, kMaxWaitSeconds, &options->waitSeconds)) {
        *error = "the wait must be 0 to 3600 seconds: " + value;
        return false;
      }
    } else {
      *error = "unknown option: " + option;
      return false;
    }
  }
  return true;
}
