// The last call's failure (see carvell_failure.h).
#include "pipeline/carvell_failure.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace cardimage {
namespace {

// UTF-8 safe copy: cut before a character that does not fit whole.
int CopyText(const char* text, char* out, int size) {
  // With no room even for the terminator nothing is written, so ReadCarvellFailure can be called
  // with a null buffer just to get the code.
  if (out == nullptr || size <= 0) return 0;
  size_t length = strlen(text);
  const size_t room = static_cast<size_t>(size) - 1;
  if (length > room) {
    // text[length] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // lies inside a character, so it moves back: for C3 A9 and size 2, room is 1, text[1] is A9,
    // and the result is empty.
    length = room;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  memcpy(out, text, length);
  out[length] = '\0';
  return static_cast<int>(length);
}

const char* StageWords(PipelineStage stage) {
  switch (stage) {
    case PipelineStage::kSideEdges:
      return "side edges: no left and right card edges (nothing brighter than the threshold, or the card "
             "touches "
             "the picture's sides)";
    case PipelineStage::kTopBottomEdges:
      return "top and bottom edges: no top and bottom card edges (the card touches the picture's top or "
             "bottom, "
             "or is too narrow)";
    case PipelineStage::kSideSelection:
      return "side selection: the edges found make no four sides of a card";
    case PipelineStage::kGeometry:
      return "geometry: the card's sides do not fit together into corners, side lengths and a skew";
    case PipelineStage::kRotateCrop:
      return "rotate-and-crop: the card could not be turned and cropped";
    case PipelineStage::kNone:
      break;
  }
  return "no stage";
}

}  // namespace

void ClearCarvellFailure() {
  analysisState.lastFailure.code = CARVELL_OK;
  analysisState.lastFailure.text[0] = '\0';
}

void NoteCarvellFailure(int code, const char* format, ...) {
  // Twice the record's size, so that an overlong text is normally shortened by CopyText at a
  // character boundary and not by vsnprintf at an arbitrary byte.
  char whole[2 * kCarvellFailureTextBytes];
  va_list arguments;
  va_start(arguments, format);
  const int written = vsnprintf(whole, sizeof whole, format, arguments);
  va_end(arguments);
  // After a formatting error the buffer's content cannot be relied on; the code is still recorded,
  // with an empty text.
  if (written < 0) whole[0] = '\0';
  analysisState.lastFailure.code = code;
  CopyText(whole, analysisState.lastFailure.text, kCarvellFailureTextBytes);
}

int StageFailureCode(PipelineStage stage) {
  switch (stage) {
    case PipelineStage::kSideEdges:
      return CARVELL_ERROR_NO_SIDE_EDGES;
    case PipelineStage::kTopBottomEdges:
      return CARVELL_ERROR_NO_TOP_BOTTOM_EDGES;
    case PipelineStage::kSideSelection:
      return CARVELL_ERROR_SIDE_SELECTION;
    case PipelineStage::kGeometry:
      return CARVELL_ERROR_GEOMETRY;
    case PipelineStage::kRotateCrop:
      return CARVELL_ERROR_ROTATE_CROP;
    case PipelineStage::kNone:
      break;
  }
  return CARVELL_ERROR_INTERNAL;
}

void NoteProcessingFailure(int bitCount, int mode, int refusedBefore) {
  // Read after ProcessCardPicture has released the analysis state, so ReleaseAnalysisState must
  // leave stoppedAt, allocationsRefused and threshold as they are.
  const PipelineStage stage = analysisState.stoppedAt;
  // Tested first, because a stage that ran out of memory also returns 0 and would otherwise be
  // reported as a missing card.
  if (analysisState.allocationsRefused != refusedBefore) {
    NoteCarvellFailure(CARVELL_ERROR_OUT_OF_MEMORY, "out of memory in %s", StageWords(stage));
  } else if (stage == PipelineStage::kRotateCrop && bitCount != 1 && (mode < 1 || mode > 3)) {
    // Reached only if the analysis found a card: a 24-bit picture with mode 7 and no side edges is
    // reported as CARVELL_ERROR_NO_SIDE_EDGES instead.
    NoteCarvellFailure(CARVELL_ERROR_BAD_MODE,
                       "mode %d is no rotate-and-crop method (1 bicubic, 2 bilinear, 3 nearest)", mode);
  } else {
    // The threshold in force: the first stage put 160 in place of 0 or less.
    const int threshold = analysisState.threshold > 0 ? analysisState.threshold : kDefaultThreshold;
    NoteCarvellFailure(StageFailureCode(stage), "no card found at %s (threshold %d)", StageWords(stage),
                       threshold);
  }
}

// Leaves the record in place, so repeated reads agree until the next call clears it; the code is
// returned even when the text is cut.
int ReadCarvellFailure(char* text, int size) {
  CopyText(analysisState.lastFailure.text, text, size);
  return analysisState.lastFailure.code;
}

}  // namespace cardimage
