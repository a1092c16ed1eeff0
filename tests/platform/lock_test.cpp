// The platform lock: a statically stored lock works without set-up and
// keeps two threads' critical sections apart.
#include <gtest/gtest.h>

#include "platform/lock.h"
#include "platform/thread.h"

namespace {

platform::Lock staticLock;  // constant-initialised, like the libraries' locks

struct Counter {
  int value = 0;
};

constexpr int kIncrements = 100000;

void IncrementUnderLock(void* argument) {
  Counter* counter = static_cast<Counter*>(argument);
  for (int i = 0; i < kIncrements; ++i) {
    platform::LockGuard guard(staticLock);
    const int seen = counter->value;
    counter->value = seen + 1;
  }
}

TEST(LockTest, StaticLockKeepsTwoThreadsApart) {
  Counter counter;
  platform::ThreadHandle other = platform::StartThread(IncrementUnderLock, &counter);
  ASSERT_NE(other, nullptr);
  IncrementUnderLock(&counter);
  platform::JoinThread(other);
  EXPECT_EQ(counter.value, 2 * kIncrements);
}

}  // namespace
