// The backend's test variant: the same libsane-velmora.so.1, with the
// platform layer's pauses on a virtual clock from the moment the library
// is loaded, so that frontends driven by a test never wait for the
// protocol's pauses (the 20 s wait for a card among them). The unit it
// talks to is real; only the waiting is not.
#include "platform/testing/virtual_clock.h"

namespace {

platform::testing::ScopedVirtualClock virtualClock;

}  // namespace
