// The monitor's runtime (monitor_runtime.h): a platform thread, pauses that
// wait on one signal, and a fresh signal after each end.
#include "unit/monitor_runtime.h"

namespace bridge {

MonitorRuntime::MonitorRuntime() : ending_(platform::CreateSignal()) {}

MonitorRuntime::~MonitorRuntime() {
  EndWorkers();
  platform::DestroySignal(ending_);
}

bool MonitorRuntime::StartWorker(demo::WorkerProcedure procedure, void* argument) {
  if (monitor_ != nullptr || ending_ == nullptr) return false;
  monitor_ = platform::StartThread(procedure, argument);
  return monitor_ != nullptr;
}

bool MonitorRuntime::Pause(std::uint32_t milliseconds) {
  return !platform::WaitForSignal(ending_, milliseconds);
}

void MonitorRuntime::EndWorkers() {
  if (monitor_ == nullptr) return;
  platform::RaiseSignal(ending_);
  platform::JoinThread(monitor_);
  monitor_ = nullptr;
  platform::DestroySignal(ending_);
  ending_ = platform::CreateSignal();
}

}  // namespace bridge
