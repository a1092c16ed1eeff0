// Lock on POSIX systems: a default pthread mutex. The Lock's zeroed storage
// is a statically initialised mutex on glibc, where PTHREAD_MUTEX_INITIALIZER
// is all zero bytes (checked by the platform tests); the mutex is never
// destroyed, which POSIX allows for a mutex that lives to the end of the
// process.
#include "platform/lock.h"

#include <pthread.h>

namespace platform {
namespace {

static_assert(sizeof(pthread_mutex_t) <= Lock::kNativeBytes, "pthread_mutex_t does not fit a Lock");
static_assert(alignof(pthread_mutex_t) <= 8, "pthread_mutex_t needs more alignment than a Lock has");

pthread_mutex_t* NativeLock(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }

}  // namespace

void Lock::Acquire() { pthread_mutex_lock(NativeLock(native_)); }
void Lock::Release() { pthread_mutex_unlock(NativeLock(native_)); }

}  // namespace platform
