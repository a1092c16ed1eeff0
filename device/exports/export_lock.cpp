// The library's lock, constant-initialised: ready before any export runs.
#include "exports/export_lock.h"

namespace device {

platform::Lock exportLock;

}  // namespace device
