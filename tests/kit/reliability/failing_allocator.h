// A test program's allocator that can be told to fail: it replaces malloc,
// calloc, realloc, free, the aligned allocations and every operator new
// and delete of the program (and of the C and C++ runtimes it loads), and
// forwards them to the C library's own allocator.
//
// While a window is armed it counts the allocations the code under test
// makes, fails the n-th one (malloc returns null, new throws bad_alloc,
// nothrow new returns null), and keeps the blocks allocated in the window
// and not yet freed: what is still held when the window closes is a leak.
// Allocations made inside a HarnessScope (the test's own stand-ins, such as
// the simulated unit) are neither counted, failed nor kept.
//
// For one thread at a time; glibc only; not in sanitizer builds, whose
// runtime owns the allocator.
#pragma once

#include <cstddef>

namespace reliability {

struct AllocationWindow {
  long allocations = 0;  // counted in the window, the failed one included
  bool failed = false;   // the armed allocation was reached and failed
  long blocksHeld = 0;   // allocated in the window and not freed
  std::size_t bytesHeld = 0;
};

// Opens a window in which the failAt-th allocation fails (0: none fails).
void ArmAllocations(long failAt);
// Closes the window and tells what happened in it.
AllocationWindow DisarmAllocations();

class HarnessScope {
 public:
  HarnessScope();
  ~HarnessScope();
  HarnessScope(const HarnessScope&) = delete;
  HarnessScope& operator=(const HarnessScope&) = delete;
};

}  // namespace reliability
