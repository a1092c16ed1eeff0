// The plan of one carvell run, made before anything is written: every
// input becomes one item, or one a page for a multi-page TIFF file; each
// item gets its output name; two items that would write the same file, or
// an output that is an input, stop the run; a missing -d folder is made.
#pragma once

#include <string>
#include <vector>

#include "tool_options.h"

namespace carvell_tool {

struct BatchItem {
  std::string input;   // the file
  int page;            // 1-based page of a multi-page file, 0 for a single picture
  std::string label;   // the input as messages and reports name it ("a.tif page 2")
  std::string output;  // the file to write (empty for --report)
};

// False, with the reason in error, when names clash or the folder cannot
// be made. Files that cannot be read still get an item (their failure is
// reported when the item is processed).
bool PlanBatch(const ToolOptions& options, std::vector<BatchItem>& items, std::string& error);

// The output file name for an input whose name (without folder and
// extension) is stem, by pattern, in outputDir or, when that is empty, in
// the input's own folder; index is the item's number in the run (1-based).
std::string OutputPathFor(const std::string& input, const std::string& stem, int index,
                          const std::string& pattern, const std::string& outputDir);
std::string OutputPathFor(const std::string& input, int index, const std::string& pattern,
                          const std::string& outputDir);

}  // namespace carvell_tool
