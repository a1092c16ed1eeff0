// The command line of velmora-scan (see scan_options.h).
#include "scan_options.h"

#include <cerrno>
#include <cstdlib>

#include "exit_codes.h"

namespace {

// Parses velmora-scan's command line into ScanOptions. ParseScanOptions splits each argument,
// handles the flags and --batch itself, and passes every option that needs a value to
// ApplyValueOption. Once the loop is done, TakeExtensionOfBase settles the output base and format
// together. The first error stops the parse with a message in *error. This limit is repeated as
// text in the --wait message and must be changed there too.
constexpr long kMaxWaitSeconds = 3600;
constexpr long kMaxBatchCount = 1000000;

// Writes *value only on success, so a rejected number leaves the default in place.
bool ParseRange(const std::string& text, long low, long high, int* value) {
  if (text.empty()) return false;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // Text left after the digits fails the end test: "12x" stops at "x", and "abc" stops at its
  // first letter. The bounds are compared as long, before the cast to int.
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Changes only A to Z, independent of the locale, so "PNG" and "png" name the same format.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool ParseFormat(const std::string& name, PictureFormat* format) {
  const std::string lower = Lower(name);
  if (lower == "bmp") {
    *format = PictureFormat::kBmp;
  } else if (lower == "png") {
    *format = PictureFormat::kPng;
  } else if (lower == "tiff" || lower == "tif") {
    *format = PictureFormat::kTiff;
  } else if (lower == "jpeg" || lower == "jpg") {
    *format = PictureFormat::kJpeg;
  } else {
    // *format is untouched here; TakeExtensionOfBase relies on false to tell an ordinary dot in a
    // name from a format's extension.
    return false;
  }
  return true;
}

// A base given with a format's extension ("scan.png") gives that format
// unless --format says otherwise, and loses the extension.
void TakeExtensionOfBase(ScanOptions* options, bool formatGiven) {
  // The dot must lie in the last path component: "out.d/card" stays whole, and so does a base
  // whose only dot is its first character. "scan.v2" also stays, since "v2" names no format.
  const std::string::size_type dot = options->output.rfind('.');
  const std::string::size_type slash = options->output.find_last_of("/\\");
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)) return;
  PictureFormat format;
  if (!ParseFormat(options->output.substr(dot + 1), &format)) return;
  options->output.resize(dot);
  // The extension is dropped either way, but an explicit --format wins: "-o scan.png --format
  // tiff" gives base "scan" and TIFF.
  if (!formatGiven) options->format = format;
}

// hasValue tells "--output=" with an empty value from "--output", whose value is the next
// argument.
struct Argument {
  std::string name;
  std::string value;
  bool hasValue = false;
};

Argument SplitLongOption(const std::string& text) {
  Argument argument{text, "", false};
  const std::string::size_type equals = text.find('=');
  if (text.compare(0, 2, "--") == 0 && equals != std::string::npos) {
    argument.name = text.substr(0, equals);
    argument.value = text.substr(equals + 1);
    argument.hasValue = true;
  }
  return argument;
}

// Success is judged by *error being empty, so the caller must pass it in empty. Some values are
// stored even when they are refused, so options should not be used after false.
bool ApplyValueOption(const std::string& name, const std::string& value, ScanOptions* options,
                      bool* formatGiven, std::string* error) {
  if (name == "-o" || name == "--output") {
    if (value.empty()) *error = "the output name is empty";
    options->output = value;
  } else if (name == "-t" || name == "--threshold") {
    if (!ParseRange(value, 0, 255, &options->threshold)) *error = "the threshold must be 0 to 255: " + value;
  } else if (name == "-w" || name == "--wait") {
    if (!ParseRange(value, 0, kMaxWaitSeconds, &options->waitSeconds)) {
      *error = "the wait must be 0 to 3600 seconds: " + value;
    }
  } else if (name == "-d" || name == "--device") {
    // Any value that is not exactly one character becomes 0, which lies below the range and is
    // refused by the same test. The range 0x30 to 0x43 is the unbroken ASCII run from "0" to "C".
    const unsigned char c = value.size() == 1 ? static_cast<unsigned char>(value[0]) : 0;
    if (c < 0x30 || c > 0x43) *error = "the device is one character, 0 to 9 or : ; < = > ? @ A B C: " + value;
    options->device = static_cast<char>(c);
  } else if (name == "--format") {
    if (!ParseFormat(value, &options->format)) *error = "the format is bmp, png, tiff or jpeg: " + value;
    *formatGiven = true;
  } else {
    *error = "unknown option: " + name;
  }
  return error->empty();
}

}  // namespace

// The exit status table is joined on from the macro in exit_codes.h, beside the enum it describes.
const char kScanUsage[] =
    "usage: velmora-scan [-d C] [-o BASE] [-t N] [-w SECONDS] [--format F] [--batch[=COUNT]]\n"
    "       velmora-scan -L | --version | --help\n"
    "Opens the unit, reads the scanned card into 8-bit grey picture files (scaled\n"
    "to two thirds, turned upright and cropped to the card), closes the unit and\n"
    "prints the files it wrote.\n"
    "  -L, --list            list every unit that answers, with its status\n"
    "  -d, --device C        use the unit under this device character (see -L);\n"
    "                        default: the first that answers\n"
    "  -o, --output BASE     file name base (default card): one side gives\n"
    "                        BASE.bmp, two sides BASE-0.bmp and BASE-1.bmp\n"
    "  -t, --threshold N     card brightness threshold 0-255 (0: library default;\n"
    "                        default 80)\n"
    "  -w, --wait SECONDS    wait up to SECONDS for the unit to become idle\n"
    "                        (default 0)\n"
    "      --format F        bmp (default), png, tiff or jpeg; png and tiff keep\n"
    "                        every pixel, jpeg is lossy (quality 95)\n"
    "      --batch[=COUNT]   wait for each card inserted, scan it into BASE-1,\n"
    "                        BASE-2, ... until COUNT cards or Ctrl-C\n"
    "      --version         print the kit's version\n"
    "  -h, --help            this text\n"
    "A progress line shows on standard error during the waits when it is a\n"
    "terminal. Exit status:\n" VELMORA_SCAN_EXIT_CODE_TABLE;

// Returns the extension with its dot, ready to append. kBmp leaves the switch by break and shares
// the final return.
const char* FormatExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng:
      return ".png";
    case PictureFormat::kTiff:
      return ".tif";
    case PictureFormat::kJpeg:
      return ".jpg";
    case PictureFormat::kBmp:
      break;
  }
  return ".bmp";
}

bool ParseScanOptions(int argc, const char* const* argv, ScanOptions* options, std::string* error) {
  bool formatGiven = false;
  for (int i = 1; i < argc; ++i) {
    const Argument argument = SplitLongOption(argv[i]);
    const std::string& name = argument.name;
    if (name == "-h" || name == "--help") {
      options->help = true;
    } else if (name == "-L" || name == "--list") {
      options->list = true;
    } else if (name == "--version") {
      options->version = true;
    } else if (name == "--batch") {
      options->batch = true;
      // The count is read only after "=", since a bare --batch is valid. In "--batch 5" the 5 is
      // therefore a separate argument, and it is refused below.
      if (argument.hasValue && !ParseRange(argument.value, 1, kMaxBatchCount, &options->batchCount)) {
        *error = "the batch count must be a number from 1: " + argument.value;
        return false;
      }
    } else if (argument.hasValue) {
      if (!ApplyValueOption(name, argument.value, options, &formatGiven, error)) return false;
    } else if (i + 1 < argc && name.size() > 1 && name[0] == '-') {
      // Takes the next argument as the value before the name is known to be valid;
      // ApplyValueOption rejects unknown names. An option standing last has no next argument and
      // falls to the error below.
      if (!ApplyValueOption(name, argv[++i], options, &formatGiven, error)) return false;
    } else {
      *error = "unknown option or missing value: " + name;
      return false;
    }
  }
  // Must wait for the end of the loop, because --format may come after -o.
  TakeExtensionOfBase(options, formatGiven);
  return true;
}
