// The body of CarvellEx: wrap the caller's buffer, keep the snapshot,
// process, and copy the result back only when it fits the input's bytes.
#include "pipeline/carvell_pipeline.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "analysis/analysis_state.h"
#include "image/wrap_pixel_buffer.h"
#include "pipeline/process_card_picture.h"
#include "pipeline/snapshot_file.h"

namespace cardimage {
namespace {

// Pixels off the card come out black.
const unsigned char kFillColor[3] = {0, 0, 0};

}  // namespace

void StoreCarvellThreshold(int threshold) { analysisState.threshold = threshold; }

int RunCarvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode) {
  if (pixels == nullptr || pWidth == nullptr || pHeight == nullptr) return 0;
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
    done = ProcessCardPicture(input, result, mode, kFillColor, callersBuffer);
    inPlace = result.pixels == pixels;
    // The caller's buffer is only known to hold the input picture.
    if (done && result.imageSize > input.imageSize) done = 0;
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
