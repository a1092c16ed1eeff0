// The seam between the dialog logic and real time: starting the worker
// threads, their pauses, and waiting for them at the end. The program uses
// PlatformWorkerRuntime; tests use a virtual clock and run each worker
// when they choose.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/thread.h"

namespace demo {

using WorkerProcedure = void (*)(void* argument);

class WorkerRuntime {
 public:
  virtual ~WorkerRuntime() = default;

  // Starts procedure(argument) on a worker thread; false when it could not.
  virtual bool StartWorker(WorkerProcedure procedure, void* argument) = 0;
  // Pauses the calling worker. Returns false when the pause was cut short
  // because the workers are being ended (and at once from then on).
  virtual bool Pause(std::uint32_t milliseconds) = 0;
  // Cuts every pause short, now and later, and waits until every started
  // worker has ended. Called on the dialog's thread when the dialog closes.
  virtual void EndWorkers() = 0;
};

// Real threads and pauses through the platform layer.
class PlatformWorkerRuntime : public WorkerRuntime {
 public:
  PlatformWorkerRuntime();
  ~PlatformWorkerRuntime() override;
  PlatformWorkerRuntime(const PlatformWorkerRuntime&) = delete;
  PlatformWorkerRuntime& operator=(const PlatformWorkerRuntime&) = delete;

  bool StartWorker(WorkerProcedure procedure, void* argument) override;
  bool Pause(std::uint32_t milliseconds) override;
  void EndWorkers() override;

 private:
  platform::SignalHandle ending_;
  std::vector<platform::ThreadHandle> workers_;  // touched by the dialog's thread only
};

}  // namespace demo
