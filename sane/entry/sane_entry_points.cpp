// The SANE 1 entry points under the names libsane's dll backend looks up
// for the backend "velmora" (sane_velmora_init, ...). Each hands on to the
// backend's record or the open unit's session; no exception leaves one
// (an allocation that fails gives SANE_STATUS_NO_MEM), and a handle that
// is not the open unit's is refused.
#include "entry/sane_entry_points.h"

#include <new>

#include "entry/backend_state.h"
#include "log/backend_log.h"
#include "scan/status_mapping.h"

namespace {

using velmora_sane::ScanSession;
using velmora_sane::SessionOf;

template <typename Body>
SANE_Status Guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SANE_STATUS_NO_MEM;
  } catch (...) {
    return SANE_STATUS_IO_ERROR;
  }
}

template <typename Body>
SANE_Status OnSession(SANE_Handle handle, Body body) {
  return Guarded([&] {
    ScanSession* session = SessionOf(handle);
    return session != nullptr ? body(*session) : SANE_STATUS_INVAL;
  });
}

}  // namespace

VELMORA_SANE_EXPORT SANE_Status sane_velmora_init(SANE_Int* versionCode, SANE_Auth_Callback /*authorize*/) {
  return Guarded([&] { return velmora_sane::InitBackend(versionCode); });
}

VELMORA_SANE_EXPORT void sane_velmora_exit(void) {
  Guarded([] {
    velmora_sane::ExitBackend();
    return SANE_STATUS_GOOD;
  });
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_get_devices(const SANE_Device*** list, SANE_Bool /*localOnly*/) {
  return Guarded([&] { return velmora_sane::ListDevices(list); });
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_open(SANE_String_Const name, SANE_Handle* handle) {
  return Guarded([&] { return velmora_sane::OpenUnit(name, handle); });
}

VELMORA_SANE_EXPORT void sane_velmora_close(SANE_Handle handle) {
  Guarded([&] {
    velmora_sane::CloseUnit(handle);
    return SANE_STATUS_GOOD;
  });
}

VELMORA_SANE_EXPORT const SANE_Option_Descriptor* sane_velmora_get_option_descriptor(SANE_Handle handle,
                                                                                     SANE_Int option) {
  const SANE_Option_Descriptor* descriptor = nullptr;
  OnSession(handle, [&](ScanSession& session) {
    descriptor = session.OptionDescriptor(option);
    return SANE_STATUS_GOOD;
  });
  return descriptor;
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_control_option(SANE_Handle handle, SANE_Int option,
                                                            SANE_Action action, void* value, SANE_Int* info) {
  return OnSession(handle,
                   [&](ScanSession& session) { return session.ControlOption(option, action, value, info); });
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_get_parameters(SANE_Handle handle, SANE_Parameters* parameters) {
  return OnSession(handle, [&](ScanSession& session) { return session.GetParameters(parameters); });
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_start(SANE_Handle handle) {
  return OnSession(handle, [](ScanSession& session) { return session.Start(); });
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                                                  SANE_Int* length) {
  if (length != nullptr) *length = 0;
  return OnSession(handle, [&](ScanSession& session) { return session.Read(data, maxLength, length); });
}

// Safe from another thread and from a signal handler: it only raises the
// session's cancel flag.
VELMORA_SANE_EXPORT void sane_velmora_cancel(SANE_Handle handle) {
  if (ScanSession* session = SessionOf(handle)) session->Cancel();
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_set_io_mode(SANE_Handle handle, SANE_Bool nonBlocking) {
  return OnSession(handle, [&](ScanSession& session) { return session.SetIoMode(nonBlocking); });
}

VELMORA_SANE_EXPORT SANE_Status sane_velmora_get_select_fd(SANE_Handle handle, SANE_Int* descriptor) {
  return OnSession(handle, [&](ScanSession& session) { return session.GetSelectFd(descriptor); });
}

// The standard's words for each status.
VELMORA_SANE_EXPORT SANE_String_Const sane_velmora_strstatus(SANE_Status status) {
  return velmora_sane::SaneStatusText(status);
}
