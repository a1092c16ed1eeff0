// velmora-scan's exit status: one value for each class of failure, so that
// a script can tell a missing unit from a jam or a card that was not found.
// The values are documented in --help and the README; they never change.
#pragma once

enum ScanExitCode {
  kExitDone = 0,
  kExitUsage = 1,     // a bad command line
  kExitNoUnit = 2,    // no unit answers (or none under -d C)
  kExitBusy = 3,      // the unit is held by another program
  kExitNotIdle = 4,   // the unit is not idle: busy scanning, jammed, cover raised, error state
  kExitNoCard = 5,    // no card found in the pictures
  kExitTimeout = 6,   // the unit got no picture ready in time, or a transfer timed out
  kExitFile = 7,      // a picture file could not be written or converted
  kExitKit = 8,       // VelmoraDll, Scalio or Carvell cannot be loaded or lacks an export
  kExitTransfer = 9,  // talking to the unit failed (a transfer, a pipe, short or bad data)
  kExitOther = 10,    // anything else (out of memory; an older VelmoraDll gives no reason)
};

#define VELMORA_SCAN_EXIT_CODE_TABLE                                                   \
  "  0 done, 1 bad command line, 2 no unit, 3 unit held by another program,\n"         \
  "  4 unit not idle (scanning, jammed, cover raised, error), 5 no card found,\n"      \
  "  6 timed out (no card in the unit?), 7 file not written, 8 kit incomplete\n"       \
  "  (VelmoraDll, Scalio or Carvell missing), 9 communication with the unit failed,\n" \
  "  10 other\n"

// The exit status for a VelmoraError code.
int ExitCodeForError(int velmoraError);
