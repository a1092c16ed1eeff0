// The carvell tool's work, apart from main so that tests can run it in
// the test's own process: read each input, let Carvell deskew and crop it
// as any caller of the library would, and write the result (or, with
// --report, print what the analysis found).
#pragma once

#include <stdio.h>

#include <string>

namespace carvell_tool {

// Runs the tool on argv; report lines go to out, messages and the progress
// line to err (the progress line only when showProgress, i.e. err is a
// terminal). Returns the exit status: 0 all files done, 1 some file
// failed, 2 a bad command line.
int RunCarvellTool(int argc, const char* const* argv, FILE* out, FILE* err, bool showProgress);

// The output file name for input number index (1-based) by pattern, in
// outputDir or, when that is empty, in the input's own folder.
std::string OutputPathFor(const std::string& input, int index, const std::string& pattern,
                          const std::string& outputDir);

// A text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace carvell_tool
