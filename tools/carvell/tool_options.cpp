// Command-line parsing: long options with a value either as the next
// argument or after "=", a few short forms, and "--" before inputs that
// begin with a dash.
#include "tool_options.h"

#include <stdlib.h>
#include <string.h>

#include "png_files.h"

namespace carvell_tool {
namespace {

// Turns argv into a ToolOptions in one pass and supplies the help text. ParseToolOptions walks the
// arguments, gathers inputs, and hands each option's text to a small parser that checks it and
// stores the number. Those parsers report only true or false, and the wording of the error is
// chosen in ParseToolOptions. The first bad argument ends the pass with false, and the options
// read before it stay stored, so the struct is meant for use only after true.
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

// Bounds both -j and the COUNT of --worker, so any job count accepted from the user is also
// accepted on a worker's command line. The -j error message is built from this value.
constexpr int kMaxJobs = 64;

// Takes plain decimal digits only: no sign, no spaces. The value is written before the range is
// tested, so after false it may hold an out-of-range number.
bool ParseCount(const std::string& text, int low, int high, int& value) {
  // Six digits at most keep the number at 999999 or below, so atoi cannot overflow an int. Leading
  // zeros count towards the limit.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = atoi(text.c_str());
  return value >= low && value <= high;
}

// Reads INDEX/COUNT. COUNT is parsed first because it sets the upper bound of INDEX: for "2/4" the
// count becomes 4 and the index may be 0 to 3, so "4/4" fails. Without a slash the && stops before
// either substr runs, and a second slash fails the digit check of the count.
bool ParseWorker(const std::string& text, ToolOptions& options) {
  const size_t slash = text.find('/');
  return slash != std::string::npos && ParseCount(text.substr(slash + 1), 1, kMaxJobs, options.workerCount) &&
         ParseCount(text.substr(0, slash), 0, options.workerCount - 1, options.workerIndex);
}

bool ParseThreshold(const std::string& text, int& threshold) {
  // Three digits are enough for 255 and keep atoi within range; "0" and "256" pass this line and
  // fail the range test below.
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  threshold = atoi(text.c_str());
  return threshold >= 1 && threshold <= 255;
}

}  // namespace

// Built at run time rather than kept as one literal, because the list of formats in the middle
// comes from picturefiles::SupportedFormatNames. Defaults and limits in the text are typed by
// hand, so a change to the defaults in ToolOptions has to be repeated here.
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
      "  -d, --output-dir DIR   folder for the results, made when missing\n"
      "                         (default: each input's own folder)\n"
      "  -o, --output PATTERN   result file name; {name} is the input's name\n"
      "                         without folder and extension (with -PAGE for a\n"
      "                         page of a multi-page TIFF), {ext} its extension,\n"
      "                         {n} its number in the run (default\n"
      "                         \"{name}-card.{ext}\"); the extension chooses the\n"
      "                         format: .bmp, .png, .tif or .jpg\n"
      "  -j, --jobs N           work in N processes at once (default 1)\n"
      "  -r, --report           print one JSON line for every input: what is\n"
      "                         found (corners, skew in degrees, result size)\n"
      "                         or why not; write no pictures\n"
      "  -q, --quiet            no progress line\n"
      "  -h, --help             this text\n"
      "      --version          the kit's version\n"
      "\n";
  text += "Reads and writes " + picturefiles::SupportedFormatNames() +
          " files (BMP: 1, 4, 8, 16, 24 and 32 bit,\n"
          "RLE4, RLE8 and bit fields; each page of a TIFF file is an input), and keeps\n"
          "the input's resolution in the result.\n";
  text +=
      "\n"
      "Each file is handled on its own: one that cannot be read, or in which no\n"
      "card is found, gets a message and the run goes on; a batch ends with a\n"
      "summary. Two inputs that would write the same file stop the run before\n"
      "anything is written. The exit status is 0 when every file succeeded, 1\n"
      "when one failed, 2 for a bad command line, names that clash, an output\n"
      "folder that cannot be made, or a Carvell library that cannot be loaded.\n"
      "While it works the library keeps a snapshot of each picture in the current\n"
      "folder, named by the time in seconds; it is removed afterwards.\n";
  return text;
}

// Later options overwrite earlier ones, and options may stand between inputs. Parsing goes on
// after --help or --version, so a bad option behind them still makes the call fail.
bool ParseToolOptions(int argc, const char* const* argv, ToolOptions& options, std::string& error) {
  bool onlyInputs = false;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    // An empty argument and a lone "-" count as inputs, and so does everything after "--". The
    // empty test must come before arg[0] is looked at.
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
    // Only long options split at "=", and at the first one: "--output=a=b.png" gives the value
    // "a=b.png". A short form such as "-t=160" stays whole and ends as an unknown option.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      // Trimming arg to the bare name lets the comparisons below, and the messages that quote arg,
      // work the same for both spellings.
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    // Captures by reference because it moves the loop's own k: taking the next argument advances
    // k, and the loop's ++k then steps past the value. For "-t 200" at k = 1 it reads argv[2], and
    // the loop continues at 3.
    auto takeValue = [&](std::string& out) {
      // Tests hasValue rather than an empty value, so "--output-dir=" yields an empty string and
      // does not swallow the next argument.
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
    } else if (arg == "-j" || arg == "--jobs") {
      if (!takeValue(text)) return false;
      if (!ParseCount(text, 1, kMaxJobs, options.jobs)) {
        error = "the number of jobs must be 1 to " + std::to_string(kMaxJobs);
        return false;
      }
    } else if (arg == "--worker") {
      // A missing value and a malformed one share this message, which replaces the one takeValue
      // may have set.
      if (!takeValue(text) || !ParseWorker(text, options)) {
        error = "--worker takes INDEX/COUNT";
        return false;
      }
    } else if (arg == "-d" || arg == "--output-dir") {
      // An empty folder is accepted, since it has the same meaning as the default: each input's
      // own folder.
      if (!takeValue(options.outputDir)) return false;
    } else if (arg == "-o" || arg == "--output") {
      if (!takeValue(options.pattern)) return false;
      // Unlike the folder, an empty pattern has no meaning of its own, so it is refused here.
      if (options.pattern.empty()) {
        error = "the output pattern is empty";
        return false;
      }
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Help and version need no inputs, so the check waits until all arguments are read.
  if (!options.help && !options.version && options.inputs.empty()) {
    error = "no input files";
    return false;
  }
  return true;
}

}  // namespace carvell_tool
