// QueryStatus: one status reply into the caller's record, under the lock.
#include "VelmoraDll.h"
#include "exports/export_lock.h"
#include "status/query_status.h"

VELMORA_API int VELMORA_CALL QueryStatus(DeviceStatus* status) {
  return device::RunExclusively([status] { return device::QueryStatusLocked(status) ? 1 : 0; });
}
