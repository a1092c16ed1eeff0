// Debug messages (see backend_log.h). The level is read once, at
// sane_init; a value that is no small number counts as 0.
#include "log/backend_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace velmora_sane {
namespace {

constexpr int kHighestLevel = 3;
std::atomic<int> logLevel{0};

int ParseLevel(const char* text) {
  if (text == nullptr || text[0] < '0' || text[0] > '9' || text[1] != '\0') return 0;
  const int level = text[0] - '0';
  return level > kHighestLevel ? kHighestLevel : level;
}

}  // namespace

void InitLog() { logLevel.store(ParseLevel(std::getenv("SANE_DEBUG_VELMORA"))); }

void Log(int level, const char* format, ...) {
  if (level > logLevel.load()) return;
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "[velmora] %s\n", line);
}

}  // namespace velmora_sane
