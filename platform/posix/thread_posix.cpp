// Threads, signals and the single-instance lock on POSIX systems: pthreads,
// a flag under a mutex and a condition variable on the monotonic clock,
// and an advisory lock on a file in the kit's per-user runtime folder (the
// lock goes away with the process that holds it, also when it crashes; the
// folder is checked to be this user's own, so nobody else can plant or hold
// the lock file).
#include "platform/thread.h"

#include "platform/posix/runtime_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace platform {

// Shared by the thread and the holder of its handle: StartThread allocates it and JoinThread frees
// it, so it outlives the running procedure.
struct ThreadRecord {
  pthread_t thread;
  ThreadProcedure procedure;
  void* argument;
  std::atomic<bool> ended;
};

namespace {

void* RunThreadProcedure(void* record) {
  ThreadRecord* self = static_cast<ThreadRecord*>(record);
  self->procedure(self->argument);
  // Pairs with the acquire load in ThreadHasEnded: whoever sees true also sees all that the
  // procedure wrote. The thread may still be returning, so the handle needs its join even then.
  self->ended.store(true, std::memory_order_release);
  return nullptr;
}

}  // namespace

ThreadHandle StartThread(ThreadProcedure procedure, void* argument) {
  if (!procedure) return nullptr;
  ThreadRecord* record = new ThreadRecord;
  record->procedure = procedure;
  record->argument = argument;
  record->ended.store(false);
  // The record is filled in before this call because the new thread may read it before
  // pthread_create returns.
  if (pthread_create(&record->thread, nullptr, RunThreadProcedure, record) != 0) {
    delete record;
    return nullptr;
  }
  return record;
}

bool ThreadHasEnded(ThreadHandle thread) { return !thread || thread->ended.load(std::memory_order_acquire); }

// Blocks until the procedure has returned, then frees the record; the handle must not be used
// again, not even for ThreadHasEnded.
void JoinThread(ThreadHandle thread) {
  if (!thread) return;
  pthread_join(thread->thread, nullptr);
  delete thread;
}

struct SignalRecord {
  pthread_mutex_t mutex;
  pthread_cond_t raised;
  // Guarded by mutex and never set back to false, so once raised, later waits return true at once.
  bool isRaised;
};

SignalHandle CreateSignal() {
  SignalRecord* signal = new SignalRecord;
  signal->isRaised = false;
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // Must be the clock WaitForSignal reads for its deadline; against the default realtime clock
  // that deadline would normally lie far in the past and waits would end at once.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  bool made = pthread_mutex_init(&signal->mutex, nullptr) == 0;
  if (made && pthread_cond_init(&signal->raised, &attributes) != 0) {
    pthread_mutex_destroy(&signal->mutex);
    made = false;
  }
  pthread_condattr_destroy(&attributes);
  if (!made) {
    delete signal;
    return nullptr;
  }
  return signal;
}

void RaiseSignal(SignalHandle signal) {
  if (!signal) return;
  pthread_mutex_lock(&signal->mutex);
  signal->isRaised = true;
  pthread_cond_broadcast(&signal->raised);
  pthread_mutex_unlock(&signal->mutex);
}

bool WaitForSignal(SignalHandle signal, std::uint32_t milliseconds) {
  if (!signal) {
    // With no signal to wait for, the call still takes the full time and reports not raised.
    struct timespec pause = {static_cast<time_t>(milliseconds / 1000),
                             static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    return false;
  }
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  // Carries into the seconds: 1700 ms from 5 s 600000000 ns gives 6 s 1300000000 ns, which becomes
  // 7 s 300000000 ns.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  pthread_mutex_lock(&signal->mutex);
  // The loop absorbs spurious wake-ups; as the deadline is absolute, they do not lengthen the
  // wait.
  while (!signal->isRaised) {
    if (pthread_cond_timedwait(&signal->raised, &signal->mutex, &deadline) == ETIMEDOUT) break;
  }
  // Read from the flag, not the wait's result, so a raise that coincides with the timeout still
  // counts.
  bool raised = signal->isRaised;
  pthread_mutex_unlock(&signal->mutex);
  return raised;
}

// No thread may still be waiting on the signal or about to raise it.
void DestroySignal(SignalHandle signal) {
  if (!signal) return;
  pthread_cond_destroy(&signal->raised);
  pthread_mutex_destroy(&signal->mutex);
  delete signal;
}

struct InstanceLockRecord {
  int file;
};

InstanceLockResult AcquireInstanceLock(const char* name, InstanceLock* lock) {
  *lock = nullptr;
  if (!name || !*name) return InstanceLockResult::kUnavailable;
  std::string plainName(name);
  // The name becomes part of a file name; a slash could lead out of the runtime folder.
  if (plainName.find('/') != std::string::npos || plainName == "." || plainName == "..")
    return InstanceLockResult::kUnavailable;
  std::string folder;
  if (!posix::PrepareRuntimeFolder(&folder)) return InstanceLockResult::kUnavailable;
  const std::string path = folder + "/" + plainName + ".lock";
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return InstanceLockResult::kUnavailable;
  // The lock belongs to this open file, so a second acquire within the same process also gets
  // kAlreadyHeld.
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    close(file);
    return error == EWOULDBLOCK ? InstanceLockResult::kAlreadyHeld : InstanceLockResult::kUnavailable;
  }
  *lock = new InstanceLockRecord{file};
  return InstanceLockResult::kAcquired;
}

// The file itself stays: if it were deleted, one process could hold the lock on the old file while
// another locked a new one.
void ReleaseInstanceLock(InstanceLock lock) {
  if (!lock) return;
  flock(lock->file, LOCK_UN);
  close(lock->file);
  delete lock;
}

}  // namespace platform
