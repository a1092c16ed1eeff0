// The command line of the carvell tool.
#pragma once

#include <string>
#include <vector>

namespace carvell_tool {

struct ToolOptions {
  int mode = 2;           // 1 bicubic, 2 bilinear, 3 nearest
  int threshold = 160;    // brightness threshold of the card
  std::string outputDir;  // empty: each input's own folder
  std::string pattern = "{name}-card.{ext}";
  bool report = false;  // print the geometry, write no pictures
  bool quiet = false;   // no progress line
  bool help = false;
  bool version = false;  // print the kit's version
  int jobs = 1;          // worker processes (-j)
  // A worker process started by -j (the hidden --worker K/N): it handles
  // the items whose index modulo workerCount is workerIndex and prints
  // their results for the parent.
  int workerIndex = -1;
  int workerCount = 0;
  std::vector<std::string> inputs;
};

// Parses argv[1..]; returns false with a message for a bad command line.
bool ParseToolOptions(int argc, const char* const* argv, ToolOptions& options, std::string& error);

// The --help text (says whether this build reads and writes PNG).
std::string ToolUsage();

}  // namespace carvell_tool
