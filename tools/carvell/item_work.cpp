// One item of a run (see item_work.h).
#include "item_work.h"

#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <vector>

#include "analysis/analysis_state.h"
#include "card_picture.h"
#include "image/wrap_pixel_buffer.h"
#include "picture_writer.h"
#include "pipeline/carvell_failure.h"
#include "pipeline/carvell_pipeline.h"
#include "pipeline/process_card_picture.h"
#include "platform/failure.h"
#include "platform/library_search.h"

namespace carvell_tool {
namespace {

// Turns one batch item into an ItemResult: the picture is loaded, its page picked, and then either
// analysed for a JSON line or cropped and written. Report runs the pipeline linked into this
// program and reads the geometry it leaves in shared library state. Crop calls the library bound
// at run time and falls back on the same analysis only to learn why a crop failed. Since that
// state belongs to the latest run, it has to be read before another picture is analysed.
struct Analysis {
  bool found = false;
  int code = 0;
  std::string text;
  int width = 0, height = 0;
};

// Runs the library's pipeline on a copy of the picture in this process, to
// read the geometry it finds, or why it finds none.
Analysis AnalysePicture(const Picture& picture, int mode, int threshold) {
  // This vector owns the pixels and must live until the pipeline is done; only input.rows is freed
  // below.
  std::vector<uint8_t> copy = picture.pixels;
  BitmapImage input = {};
  BitmapImage result = {};
  Analysis analysis;
  cardimage::StoreCarvellThreshold(threshold);
  // The failure note outlives a call, so it is cleared first; otherwise the code read at the end
  // could belong to an earlier picture.
  cardimage::ClearCarvellFailure();
  if (cardimage::WrapPixelBuffer(copy.data(), picture.width, picture.height, picture.bitCount, &input)) {
    const unsigned char black[3] = {0, 0, 0};
    // Read before the run, because NoteProcessingFailure is given the counter's earlier value.
    const int refusedBefore = cardimage::analysisState.allocationsRefused;
    if (cardimage::ProcessCardPicture(input, result, mode, black)) {
      // A card that takes more bytes than the picture counts as not found even though the pipeline
      // succeeded. Its size is still stored.
      analysis.found = result.imageSize <= input.imageSize;
      analysis.width = result.width;
      analysis.height = result.height;
      if (!analysis.found) {
        cardimage::NoteCarvellFailure(CARVELL_ERROR_RESULT_TOO_LARGE,
                                      "the card picture of %d x %d is larger than the picture", result.width,
                                      result.height);
      }
    } else {
      cardimage::NoteProcessingFailure(picture.bitCount, mode, refusedBefore);
    }
  } else {
    cardimage::NoteCarvellFailure(CARVELL_ERROR_OUT_OF_MEMORY, "out of memory for the row table");
  }
  char text[cardimage::kCarvellFailureTextBytes];
  analysis.code = cardimage::ReadCarvellFailure(text, sizeof text);
  if (!analysis.found) analysis.text = text;
  // Both structures start zeroed, so on the paths that never set these pointers free gets null and
  // does nothing.
  free(input.rows);
  free(result.pixels);
  return analysis;
}

std::string FailureLine(const BatchItem& item, const char* failure, int code, const std::string& text) {
  std::string line = "{\"file\":" + JsonString(item.input);
  if (item.page > 0) line += ",\"page\":" + std::to_string(item.page);
  return line + ",\"card\":false,\"failure\":\"" + failure + "\",\"code\":" + std::to_string(code) +
         ",\"error\":" + JsonString(text) + "}";
}

// Takes corners and angle from analysisState, so it must follow the AnalysePicture call for the
// same item directly.
std::string FoundLine(const BatchItem& item, const Analysis& analysis) {
  std::string line = "{\"file\":" + JsonString(item.input);
  if (item.page > 0) line += ",\"page\":" + std::to_string(item.page);
  const cardimage::CardCorners& c = cardimage::analysisState.corners;
  // Degrees as the library converts them, with its own rounded pi.
  double skew = cardimage::analysisState.geometry.skewAngle * cardimage::kDegreesPerRadian;
  // Brings angles above 180 to the negative side: 358.5 becomes -1.5, while 180 itself stays.
  if (skew > 180.0) skew -= 360.0;
  char text[512];
  snprintf(text, sizeof text,
           ",\"card\":true,\"corners\":{\"left\":[%d,%d],\"top\":[%d,%d],\"right\":[%d,%d],"
           "\"bottom\":[%d,%d]},\"skewDegrees\":%.4f,\"width\":%d,\"height\":%d}",
           c.left.x, c.left.y, c.top.x, c.top.y, c.right.x, c.right.y, c.bottom.x, c.bottom.y, skew,
           analysis.width, analysis.height);
  return line + text;
}

// Needs no binding and writes no picture; a card that was found is enough for kDone.
ItemResult Report(const ToolOptions& options, const BatchItem& item, const Picture& picture) {
  const Analysis analysis = AnalysePicture(picture, options.mode, options.threshold);
  ItemResult result;
  if (analysis.found) {
    result.outcome = ItemOutcome::kDone;
    result.report = FoundLine(item, analysis);
  } else {
    result.outcome = ItemOutcome::kNoCard;
    result.code = analysis.code;
    result.message = analysis.text;
    result.report = FailureLine(item, "no card", analysis.code, analysis.text);
  }
  return result;
}

ItemResult Crop(const ToolOptions& options, const BatchItem& item, const Picture& picture,
                CarvellBinding& binding) {
  ItemResult result;
  const CarvellFunction carvell = binding.Get();
  if (carvell == nullptr) {
    result.outcome = ItemOutcome::kNoLibrary;
    result.message = binding.failure;
    return result;
  }
  // Carvell changes the buffer in place, so it gets a copy and the original stays intact for the
  // second analysis below.
  Picture card = picture;
  int width = picture.width, height = picture.height;
  if (carvell(card.pixels.data(), &width, &height, picture.bitCount, options.mode, options.threshold) != 1) {
    result.outcome = ItemOutcome::kNoCard;
    // Without the optional export the reason is unknown, so the pipeline is run again in this
    // process to find it.
    if (binding.getLastError != nullptr) {
      char text[512];
      result.code = binding.getLastError(text, sizeof text);
      result.message = text;
    } else {
      const Analysis analysis = AnalysePicture(picture, options.mode, options.threshold);
      result.code = analysis.code;
      result.message = analysis.text;
    }
    return result;
  }
  card.width = width;
  card.height = height;
  // The card lies at the start of the buffer with rows of its own, new stride; the resize drops
  // what is left of the larger picture.
  card.stride = picturefiles::RowStride(width, picture.bitCount);
  card.pixels.resize(static_cast<size_t>(card.stride) * height);
  // The outcome is still the default kFailed here, and the writer has put its reason in the
  // message.
  if (!picturefiles::WritePictureFile(card, item.output, result.message)) return result;
  result.outcome = ItemOutcome::kDone;
  return result;
}

}  // namespace

CarvellFunction CarvellBinding::Get() {
  if (!tried) {
    // Set before the attempt, so a failed load is not repeated for each item; later calls return
    // null and the failure text stays.
    tried = true;
    library = platform::LoadLibraryByName("Carvell.dll");
    if (library == nullptr) {
      failure =
          "cannot load " + platform::LibraryFileName("Carvell.dll") + ": " + platform::LastFailureText();
      return nullptr;
    }
    carvell = reinterpret_cast<CarvellFunction>(platform::FindLibrarySymbol(library, "Carvell"));
    if (carvell == nullptr) failure = platform::LibraryFileName("Carvell.dll") + " has no export Carvell";
    getLastError = reinterpret_cast<CarvellGetLastErrorFunction>(
        platform::FindLibrarySymbol(library, "CarvellGetLastError"));
  }
  return carvell;
}

// The function pointers point into the library and are of no use after this, so the binding has to
// outlive the calls made through it.
CarvellBinding::~CarvellBinding() {
  if (library != nullptr) platform::FreeLibraryHandle(library);
}

ItemResult ProcessItem(const ToolOptions& options, const BatchItem& item, CarvellBinding& binding) {
  ItemResult result;
  try {
    std::vector<Picture> pages;
    if (!LoadCardPictures(item.input, pages, result.message) ||
        (item.page > 0 && static_cast<size_t>(item.page) > pages.size())) {
      // An empty message means that loading worked and only the page number is beyond the file,
      // which was planned with more pages.
      if (result.message.empty())
        result.message = "the file changed: page " + std::to_string(item.page) + " is gone";
      result.outcome = ItemOutcome::kUnreadable;
      result.report = FailureLine(item, "unreadable", 0, result.message);
      return result;
    }
    // Pages count from 1 and 0 means no page was named: page 3 is pages[2], and 0 gives the first.
    const Picture& picture = pages[item.page > 0 ? item.page - 1 : 0];
    return options.report ? Report(options, item, picture) : Crop(options, item, picture, binding);
  } catch (const std::bad_alloc&) {
    // Running out of memory fails this item only, so the batch can go on with the next.
    result.outcome = ItemOutcome::kFailed;
    result.message = "not enough memory for this picture";
    result.report = FailureLine(item, "failed", CARVELL_ERROR_OUT_OF_MEMORY, result.message);
    return result;
  }
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace carvell_tool
