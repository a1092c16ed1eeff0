// Lock on Windows: an SRW lock taken exclusively. An all-zero SRWLOCK is
// SRWLOCK_INIT, so the Lock's zeroed storage is a ready lock, and the
// object needs no deletion.
#include "platform/lock.h"

#include <windows.h>

namespace platform {
namespace {

static_assert(sizeof(SRWLOCK) <= Lock::kNativeBytes, "SRWLOCK does not fit a Lock");

SRWLOCK* NativeLock(unsigned char* storage) { return reinterpret_cast<SRWLOCK*>(storage); }

}  // namespace

void Lock::Acquire() { AcquireSRWLockExclusive(NativeLock(native_)); }
void Lock::Release() { ReleaseSRWLockExclusive(NativeLock(native_)); }

}  // namespace platform
