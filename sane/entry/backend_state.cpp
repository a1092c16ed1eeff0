// The backend's record and its life: init, the device list, open, close,
// exit (see backend_state.h).
#include "entry/backend_state.h"

#include <cstdlib>

#include "log/backend_log.h"

namespace velmora_sane {

BackendState backendState;

namespace {

constexpr SANE_Int kBackendBuild = 1;

// The character a name opens: the first configured unit that answers for
// "" (the frontend's default device), else the name's own, when
// configured. The device list handed out stays as it is: it must remain
// valid until the next sane_get_devices.
bool CharacterToOpen(SANE_String_Const name, char* deviceCharacter) {
  const std::vector<char>& configured = backendState.config.deviceCharacters;
  if (name != nullptr && name[0] == '\0') {
    for (char c : configured) {
      if (ProbeUnit(c) != UnitPresence::kAbsent) {
        *deviceCharacter = c;
        return true;
      }
    }
    return false;
  }
  if (!ParseDeviceName(name, deviceCharacter)) return false;
  for (char c : configured) {
    if (c == *deviceCharacter) return true;
  }
  return false;
}

void CloseSessionLocked() {
  backendState.openSession.store(nullptr);
  backendState.session.reset();
}

}  // namespace

SANE_Status InitBackend(SANE_Int* versionCode) {
  std::lock_guard<std::mutex> guard(backendState.lock);
  InitLog();
  if (versionCode != nullptr)
    *versionCode = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, SANE_CURRENT_MINOR, kBackendBuild);
  backendState.config =
      LoadBackendConfig(ConfigFolders(std::getenv("SANE_CONFIG_DIR"), InstalledConfigFolder()));
  backendState.initialised = true;
  Log(kLogCall, "sane_init: %zu device character(s) to look at", backendState.config.deviceCharacters.size());
  return SANE_STATUS_GOOD;
}

void ExitBackend() {
  std::lock_guard<std::mutex> guard(backendState.lock);
  CloseSessionLocked();
  backendState.devices.Clear();
  backendState.config = BackendConfig{};
  backendState.initialised = false;
}

SANE_Status ListDevices(const SANE_Device*** list) {
  if (list == nullptr) return SANE_STATUS_INVAL;
  std::lock_guard<std::mutex> guard(backendState.lock);
  const char heldHere = backendState.session ? backendState.session->DeviceCharacter() : '\0';
  *list = backendState.devices.Refresh(backendState.config.deviceCharacters, heldHere);
  return SANE_STATUS_GOOD;
}

SANE_Status OpenUnit(SANE_String_Const name, SANE_Handle* handle) {
  if (handle == nullptr) return SANE_STATUS_INVAL;
  *handle = nullptr;
  std::lock_guard<std::mutex> guard(backendState.lock);
  if (!backendState.initialised) return SANE_STATUS_INVAL;
  // One port a process: a second open, of any unit, finds it in use.
  if (backendState.session) return SANE_STATUS_DEVICE_BUSY;
  char deviceCharacter = '\0';
  if (!CharacterToOpen(name, &deviceCharacter)) return SANE_STATUS_INVAL;
  const SANE_Status status = ScanSession::Open(deviceCharacter, &backendState.session);
  if (status != SANE_STATUS_GOOD) return status;
  backendState.openSession.store(backendState.session.get());
  *handle = backendState.session.get();
  return SANE_STATUS_GOOD;
}

void CloseUnit(SANE_Handle handle) {
  std::lock_guard<std::mutex> guard(backendState.lock);
  if (handle != nullptr && handle == backendState.session.get()) CloseSessionLocked();
}

ScanSession* SessionOf(SANE_Handle handle) {
  ScanSession* open = backendState.openSession.load();
  return handle != nullptr && handle == open ? open : nullptr;
}

}  // namespace velmora_sane
