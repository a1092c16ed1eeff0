// The ready signal: readable for poll() exactly while raised, however often
// it is raised or lowered in a row.
#include <gtest/gtest.h>

#include <poll.h>

#include "platform/posix/ready_signal.h"

namespace {

bool Readable(int fd) {
  pollfd waited{fd, POLLIN, 0};
  return poll(&waited, 1, 0) == 1 && (waited.revents & POLLIN) != 0;
}

TEST(ReadySignalTest, ReadableExactlyWhileRaised) {
  platform::posix::ReadySignal signal;
  EXPECT_EQ(signal.Descriptor(), -1);
  signal.Raise();  // not open: no effect
  ASSERT_TRUE(signal.Open());
  const int fd = signal.Descriptor();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Readable(fd));

  signal.Raise();
  signal.Raise();
  EXPECT_TRUE(Readable(fd));
  signal.Lower();
  EXPECT_FALSE(Readable(fd)) << "one lower undoes any number of raises";
  signal.Lower();
  EXPECT_FALSE(Readable(fd));
  signal.Raise();
  EXPECT_TRUE(Readable(fd));

  signal.Close();
  EXPECT_EQ(signal.Descriptor(), -1);
}

}  // namespace
