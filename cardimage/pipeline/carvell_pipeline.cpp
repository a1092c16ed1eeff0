// The body of CarvellEx: wrap the caller's buffer, keep the snapshot,
// process, and copy the result back only when it fits the input's bytes.
#include "pipeline/carvell_pipeline.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "analysis/analysis_state.h"
#include "image/wrap_pixel_buffer.h"
#include "pipeline/carvell_failure.h"
#include "pipeline/process_card_picture.h"
#include "pipeline/snapshot_file.h"

namespace cardimage {
namespace {

// Pixels off the card come out black.
const unsigned char kFillColor[3] = {0, 0, 0};

}  // namespace

void StoreCarvellThreshold(int threshold) { analysisState.threshold = threshold; }

namespace {

// WrapPixelBuffer refused the picture: a depth it does not take, or a row
// table it could not allocate.
void NoteWrapFailure(int width, int height, int bitCount) {
  if (bitCount != 24 && bitCount != 8 && bitCount != 1) {
    NoteCarvellFailure(CARVELL_ERROR_BIT_COUNT, "bitCount %d is not 24, 8 or 1", bitCount);
  } else if (width <= 0 || height < 0) {
    NoteCarvellFailure(CARVELL_ERROR_BAD_ARGUMENT, "a picture of %d x %d pixels", width, height);
  } else {
    NoteCarvellFailure(CARVELL_ERROR_OUT_OF_MEMORY, "out of memory for the row table of a %d x %d picture",
                       width, height);
  }
}

}  // namespace

int RunCarvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode) {
  ClearCarvellFailure();
  if (pixels == nullptr || pWidth == nullptr || pHeight == nullptr) {
    NoteCarvellFailure(CARVELL_ERROR_BAD_ARGUMENT, "%s is null",
                       pixels == nullptr   ? "pixels"
                       : pWidth == nullptr ? "pWidth"
                                           : "pHeight");
    return 0;
  }
  char snapshotName[kSnapshotNameBytes];
  MakeSnapshotName(static_cast<int64_t>(time(nullptr)), snapshotName);

  BitmapImage input = {};
  BitmapImage result = {};
  bool snapshotCreated = false;
  bool inPlace = false;
  int done = 0;
  if (WrapPixelBuffer(pixels, *pWidth, *pHeight, bitCount, &input)) {
    // A snapshot that cannot be written does not stop the call.
    if (SnapshotFilesEnabled()) snapshotCreated = CreateSnapshotFile(input, snapshotName);
    // The rotate-and-crop stage reads a copy of the picture, so it may
    // write a result that fits the input's bytes straight into the
    // caller's buffer; it does so only once it can no longer fail.
    const ResultDestination callersBuffer = {pixels, input.imageSize};
    const int refusedBefore = analysisState.allocationsRefused;
    done = ProcessCardPicture(input, result, mode, kFillColor, callersBuffer);
    inPlace = result.pixels == pixels;
    if (!done) NoteProcessingFailure(bitCount, mode, refusedBefore);
    // The caller's buffer is only known to hold the input picture.
    if (done && result.imageSize > input.imageSize) {
      done = 0;
      NoteCarvellFailure(
          CARVELL_ERROR_RESULT_TOO_LARGE,
          "the card picture of %d x %d pixels (%d bytes) is larger than the %d x %d picture (%d bytes)",
          result.width, result.height, result.imageSize, *pWidth, *pHeight, input.imageSize);
    }
  } else {
    NoteWrapFailure(*pWidth, *pHeight, bitCount);
  }
  if (snapshotCreated) RemoveSnapshotFile(snapshotName);
  if (done) {
    *pWidth = result.width;
    *pHeight = result.height;
    if (!inPlace) memcpy(pixels, result.pixels, static_cast<size_t>(result.imageSize));
  }
  if (inPlace) result.pixels = nullptr;  // the caller's own buffer
  free(input.rows);
  free(result.pixels);
  free(result.rows);
  return done;
}

}  // namespace cardimage
