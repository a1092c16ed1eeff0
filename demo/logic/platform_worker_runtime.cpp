// Worker threads on the platform layer. A pause is a wait on one signal, so
// ending the workers cuts every pause short at once instead of waiting out
// the monitor's 1 s or the closing thread's 3 s.
#include "worker_runtime.h"

#include <cstddef>

namespace demo {

PlatformWorkerRuntime::PlatformWorkerRuntime() : ending_(platform::CreateSignal()) {}

PlatformWorkerRuntime::~PlatformWorkerRuntime() {
  EndWorkers();
  platform::DestroySignal(ending_);
}

bool PlatformWorkerRuntime::StartWorker(WorkerProcedure procedure, void* argument) {
  // Release the handles of workers that have ended, so a long run keeps no
  // more than the few that still run.
  for (std::size_t i = 0; i < workers_.size();) {
    if (platform::ThreadHasEnded(workers_[i])) {
      platform::JoinThread(workers_[i]);
      workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  platform::ThreadHandle thread = platform::StartThread(procedure, argument);
  if (!thread) return false;
  workers_.push_back(thread);
  return true;
}

bool PlatformWorkerRuntime::Pause(std::uint32_t milliseconds) {
  return !platform::WaitForSignal(ending_, milliseconds);
}

void PlatformWorkerRuntime::EndWorkers() {
  platform::RaiseSignal(ending_);
  for (platform::ThreadHandle thread : workers_) platform::JoinThread(thread);
  workers_.clear();
}

}  // namespace demo
