// The backend's debug messages, on standard error as SANE backends give
// them: SANE_DEBUG_VELMORA=N shows every message of level N and below.
//   1  failures, and the wait for a card (one line a second)
//   2  each step with the unit
//   3  every call of a frontend
// Without the variable (level 0) the backend says nothing.
#pragma once

namespace velmora_sane {

enum LogLevel {
  kLogFailure = 1,
  kLogStep = 2,
  kLogCall = 3,
};

// Reads SANE_DEBUG_VELMORA; called by sane_init.
void InitLog();

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace velmora_sane
