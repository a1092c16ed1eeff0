// Threads, a signal to wait on with a time limit, and the named lock that
// keeps one copy of a program running. The demo program's worker threads
// and its single-instance check use these; the libraries start no thread.
//
// Win32 threads and kernel objects on Windows (the kit uses no C++
// threading library there), pthreads and a lock file elsewhere. Each
// handle is released by exactly one call (JoinThread, DestroySignal,
// ReleaseInstanceLock); every function accepts a null handle.
#pragma once

#include <cstdint>

namespace platform {

struct ThreadRecord;
using ThreadHandle = ThreadRecord*;
using ThreadProcedure = void (*)(void* argument);

// Starts procedure(argument) on a new thread at normal priority with the
// default stack. Returns nullptr when the thread cannot be started.
ThreadHandle StartThread(ThreadProcedure procedure, void* argument);
// True once the thread's procedure has returned (never waits).
bool ThreadHasEnded(ThreadHandle thread);
// Waits until the thread's procedure has returned, then releases the handle.
void JoinThread(ThreadHandle thread);

// A signal that stays raised once raised (a manual-reset event).
struct SignalRecord;
using SignalHandle = SignalRecord*;

SignalHandle CreateSignal();  // unraised; nullptr on failure
void RaiseSignal(SignalHandle signal);
// Waits up to milliseconds for the signal: true when it is raised (at once
// or during the wait), false when the time ran out.
bool WaitForSignal(SignalHandle signal, std::uint32_t milliseconds);
void DestroySignal(SignalHandle signal);

// A lock shared by every process of the user's session under one name: a
// named mutex on Windows, a lock file in the per-user runtime folder
// elsewhere. It is held until released or until the process ends.
struct InstanceLockRecord;
using InstanceLock = InstanceLockRecord*;

enum class InstanceLockResult {
  kAcquired,     // this process now holds the lock
  kAlreadyHeld,  // another running process holds it
  kUnavailable,  // the lock could not be made; nobody is known to hold it
};

// name: plain characters (UTF-8), no path separators. *lock receives the
// held lock for kAcquired and nullptr otherwise.
InstanceLockResult AcquireInstanceLock(const char* name, InstanceLock* lock);
void ReleaseInstanceLock(InstanceLock lock);

}  // namespace platform
