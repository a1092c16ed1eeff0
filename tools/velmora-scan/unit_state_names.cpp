// The unit's state codes in words (see unit_state_names.h).
#include "unit_state_names.h"

// Maps a state code to a fixed phrase by exact match, so 32 gives "scanning" but 33 gives "unknown
// state"; the result is a string literal that callers must not free.
const char* DescribeUnitState(int state) {
  switch (state) {
    case 0:
      return "idle";
    case 16:
      return "automatic positioning";
    case 32:
      return "scanning";
    case 48:
      return "scan sensor calibration";
    case 80:
      return "printing";
    case 96:
      return "feeding a label";
    case 112:
      return "feeding for printing";
    case 128:
      return "feeding for scanning";
    case 240:
      return "error";
    default:
      return "unknown state";
  }
}
