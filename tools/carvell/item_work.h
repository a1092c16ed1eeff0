// One item of a carvell run: read its picture, then report it or let
// Carvell deskew and crop it and write the result. The same work runs in
// the tool's own process and in its worker processes (-j), so both give
// the very same files.
#pragma once

#include <string>

#include "Carvell.h"
#include "batch_plan.h"
#include "platform/platform.h"
#include "tool_options.h"

namespace carvell_tool {

// The Carvell library, bound at run time by file and export name as the
// kit's own callers bind it, on first use; CarvellGetLastError is
// optional (an older Carvell lacks it).
struct CarvellBinding {
  platform::LibraryHandle library = nullptr;
  CarvellFunction carvell = nullptr;
  CarvellGetLastErrorFunction getLastError = nullptr;
  bool tried = false;
  std::string failure;  // why it could not be bound

  CarvellFunction Get();
  ~CarvellBinding();
};

enum class ItemOutcome { kDone, kNoCard, kUnreadable, kFailed, kNoLibrary };

struct ItemResult {
  ItemOutcome outcome = ItemOutcome::kFailed;
  int code = 0;         // CarvellError, where Carvell said why
  std::string message;  // why it failed, naming the cause
  std::string report;   // the JSON line (--report)
};

ItemResult ProcessItem(const ToolOptions& options, const BatchItem& item, CarvellBinding& binding);

// A text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace carvell_tool
