// Threads, signals and the single-instance lock on Windows: threads started
// through the C runtime (so its per-thread data is set up and freed), a
// manual-reset event, and a named mutex in the session's namespace.
#include "platform/thread.h"

#include <process.h>
#include <windows.h>

#include <string>

namespace platform {

struct ThreadRecord {
  HANDLE thread;
  ThreadProcedure procedure;
  void* argument;
};

namespace {

unsigned __stdcall RunThreadProcedure(void* record) {
  ThreadRecord* self = static_cast<ThreadRecord*>(record);
  self->procedure(self->argument);
  return 0;
}

std::wstring WidenUtf8(const char* text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

}  // namespace

ThreadHandle StartThread(ThreadProcedure procedure, void* argument) {
  if (!procedure) return nullptr;
  ThreadRecord* record = new ThreadRecord{nullptr, procedure, argument};
  uintptr_t handle = _beginthreadex(nullptr, 0, RunThreadProcedure, record, 0, nullptr);
  if (handle == 0) {
    delete record;
    return nullptr;
  }
  record->thread = reinterpret_cast<HANDLE>(handle);
  return record;
}

bool ThreadHasEnded(ThreadHandle thread) {
  return !thread || WaitForSingleObject(thread->thread, 0) == WAIT_OBJECT_0;
}

void JoinThread(ThreadHandle thread) {
  if (!thread) return;
  WaitForSingleObject(thread->thread, INFINITE);
  CloseHandle(thread->thread);
  delete thread;
}

struct SignalRecord {
  HANDLE event;
};

SignalHandle CreateSignal() {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return nullptr;
  return new SignalRecord{event};
}

void RaiseSignal(SignalHandle signal) {
  if (signal) SetEvent(signal->event);
}

bool WaitForSignal(SignalHandle signal, std::uint32_t milliseconds) {
  if (!signal) {
    Sleep(milliseconds);
    return false;
  }
  return WaitForSingleObject(signal->event, milliseconds) == WAIT_OBJECT_0;
}

void DestroySignal(SignalHandle signal) {
  if (!signal) return;
  CloseHandle(signal->event);
  delete signal;
}

struct InstanceLockRecord {
  HANDLE mutex;
};

InstanceLockResult AcquireInstanceLock(const char* name, InstanceLock* lock) {
  *lock = nullptr;
  if (!name || !*name) return InstanceLockResult::kUnavailable;
  std::wstring wideName = WidenUtf8(name);
  // Owned by its creator; a second process opens the same mutex and is
  // told that it already existed.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, wideName.c_str());
  DWORD error = GetLastError();
  if (!mutex) return InstanceLockResult::kUnavailable;
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceLockResult::kAlreadyHeld;
  }
  *lock = new InstanceLockRecord{mutex};
  return InstanceLockResult::kAcquired;
}

void ReleaseInstanceLock(InstanceLock lock) {
  if (!lock) return;
  ReleaseMutex(lock->mutex);
  CloseHandle(lock->mutex);
  delete lock;
}

}  // namespace platform
