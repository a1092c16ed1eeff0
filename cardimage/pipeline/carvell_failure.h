// Why the last Carvell or CarvellEx call failed: the lastFailure field of
// the analysis state (analysis/analysis_state.h), behind
// CarvellGetLastError. Each export clears it when it starts; RunCarvell
// fills it where a call fails. Texts are English, one line, with the
// threshold in force when no card was found.
#pragma once

#include "Carvell.h"
#include "analysis/analysis_state.h"

namespace cardimage {

void ClearCarvellFailure();

// Replaces the record with code and the printf-style text.
void NoteCarvellFailure(int code, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// After ProcessCardPicture returned 0 for a picture of bitCount with this
// mode: the code and text of the stage it stopped at, or of the memory
// that ran out on the way (allocationsRefused grew since `refusedBefore`).
void NoteProcessingFailure(int bitCount, int mode, int refusedBefore);

// The CarvellError of a stage at which no card was found.
int StageFailureCode(PipelineStage stage);

// Copies the record out (CarvellGetLastError).
int ReadCarvellFailure(char* text, int size);

}  // namespace cardimage
