// Command-line parsing: long options with a value either as the next
// argument or after "=", a few short forms, and "--" before inputs that
// begin with a dash.
#include "tool_options.h"

#include <stdlib.h>
#include <string.h>

#include "png_files.h"

namespace carvell_tool {
namespace {

bool ParseMethod(const std::string& name, int& mode) {
  if (name == "bicubic")
    mode = 1;
  else if (name == "bilinear")
    mode = 2;
  else if (name == "nearest")
    mode = 3;
  else
    return false;
  return true;
}

bool ParseThreshold(const std::string& text, int& threshold) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  threshold = atoi(text.c_str());
  return threshold >= 1 && threshold <= 255;
}

}  // namespace

std::string ToolUsage() {
  std::string text =
      "usage: carvell [options] INPUT...\n"
      "\n"
      "Finds the card in each scanned picture, turns it upright and crops it to\n"
      "its outline, and writes the result to a new file. Cards must be brighter\n"
      "than the scanner's background.\n"
      "\n"
      "options:\n"
      "  -m, --method NAME      bicubic, bilinear (default) or nearest; 1-bit\n"
      "                         pictures always use their own method\n"
      "  -t, --threshold N      brightness threshold of the card, 1..255\n"
      "                         (default 160)\n"
      "  -d, --output-dir DIR   folder for the results (default: each input's\n"
      "                         own folder)\n"
      "  -o, --output PATTERN   result file name; {name} is the input's name\n"
      "                         without folder and extension, {ext} its\n"
      "                         extension, {n} its number in the run (default\n"
      "                         \"{name}-card.{ext}\"); the extension .bmp or\n"
      "                         .png chooses the format\n"
      "  -r, --report           print what is found as one JSON line a file\n"
      "                         (corners, skew in degrees, result size) and\n"
      "                         write no pictures\n"
      "  -q, --quiet            no progress line\n"
      "  -h, --help             this text\n"
      "      --version          the kit's version\n"
      "\n";
  if (picturefiles::PngSupported()) {
    text += "Reads and writes BMP (24, 8 and 1 bit, uncompressed) and PNG files.\n";
  } else {
    text +=
        "Reads and writes BMP files only (24, 8 and 1 bit, uncompressed): this\n"
        "build has no PNG support.\n";
  }
  text +=
      "\n"
      "Each file is handled on its own: one that cannot be read, or in which no\n"
      "card is found, gets a message and the run goes on. The exit status is 0\n"
      "when every file succeeded, 1 when one failed, 2 for a bad command line\n"
      "or a Carvell library that cannot be loaded.\n"
      "While it works the library keeps a snapshot of each picture in the current\n"
      "folder, named by the time in seconds; it is removed afterwards.\n";
  return text;
}

bool ParseToolOptions(int argc, const char* const* argv, ToolOptions& options, std::string& error) {
  bool onlyInputs = false;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyInputs = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    const size_t equals = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    auto takeValue = [&](std::string& out) {
      if (hasValue) {
        out = value;
        return true;
      }
      if (k + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = argv[++k];
      return true;
    };
    std::string text;
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "-r" || arg == "--report") {
      options.report = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "-m" || arg == "--method") {
      if (!takeValue(text)) return false;
      if (!ParseMethod(text, options.mode)) {
        error = "unknown method \"" + text + "\" (bicubic, bilinear or nearest)";
        return false;
      }
    } else if (arg == "-t" || arg == "--threshold") {
      if (!takeValue(text)) return false;
      if (!ParseThreshold(text, options.threshold)) {
        error = "the threshold must be a number from 1 to 255";
        return false;
      }
    } else if (arg == "-d" || arg == "--output-dir") {
      if (!takeValue(options.outputDir)) return false;
    } else if (arg == "-o" || arg == "--output") {
      if (!takeValue(options.pattern)) return false;
      if (options.pattern.empty()) {
        error = "the output pattern is empty";
        return false;
      }
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (!options.help && !options.version && options.inputs.empty()) {
    error = "no input files";
    return false;
  }
  return true;
}

}  // namespace carvell_tool
