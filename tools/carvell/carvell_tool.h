// The carvell tool's work, apart from main so that tests can run it in
// the test's own process: read each input, let Carvell deskew and crop it
// as any caller of the library would, and write the result (or, with
// --report, print what the analysis found).
#pragma once

#include <stdio.h>

#include <string>

#include "batch_plan.h"
#include "item_work.h"

namespace carvell_tool {

// Runs the tool on argv; report lines go to out, messages, the progress
// line (only when showProgress, i.e. err is a terminal) and the summary to
// err. Returns the exit status: 0 all files done, 1 some file failed, 2 a
// bad command line, clashing names or no Carvell library. With -j the
// worker processes are copies of workerProgram (by default the running
// program).
int RunCarvellTool(int argc, const char* const* argv, FILE* out, FILE* err, bool showProgress);
int RunCarvellTool(int argc, const char* const* argv, FILE* out, FILE* err, bool showProgress,
                   const std::string& workerProgram);

}  // namespace carvell_tool
