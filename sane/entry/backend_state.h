// The backend's process-wide record: its configuration, the device list
// it last handed out, and the one open unit. The entry points
// (sane_entry_points.cpp) work on it under its lock; sane_cancel only
// reads openSession, which is why that field is atomic.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <sane/sane.h>

#include "config/backend_config.h"
#include "devices/device_list.h"
#include "session/scan_session.h"

namespace velmora_sane {

struct BackendState {
  std::mutex lock;
  bool initialised = false;
  BackendConfig config;
  DeviceList devices;
  std::unique_ptr<ScanSession> session;
  std::atomic<ScanSession*> openSession{nullptr};  // session.get(), for sane_cancel
};

extern BackendState backendState;

SANE_Status InitBackend(SANE_Int* versionCode);
void ExitBackend();
SANE_Status ListDevices(const SANE_Device*** list);
SANE_Status OpenUnit(SANE_String_Const name, SANE_Handle* handle);
void CloseUnit(SANE_Handle handle);

// The session a handle stands for, or nullptr for a handle that is not
// the open unit's.
ScanSession* SessionOf(SANE_Handle handle);

}  // namespace velmora_sane
