// The names and HTTP statuses of the device library's codes, one table
// (device_error.h).
#include "unit/device_error.h"

#include "VelmoraDll.h"

namespace bridge {
namespace {

// One row ties a library code to both of its answers, so name and status cannot drift apart.
struct DeviceErrorEntry {
  int code;
  const char* name;
  int httpStatus;
};

// Serves both the rows for unit failures and any code without a row.
constexpr int kUnitFailed = 502;

// Row order is free, since Find compares codes and does not index by them. VELMORA_OK has a row
// too: a command that failed while the library's recorded reason is OK is still answered with an
// error status, 502, and the name "none".
constexpr DeviceErrorEntry kDeviceErrors[] = {
    {VELMORA_OK, "none", kUnitFailed},
    {VELMORA_ERROR_NO_UNIT, "no-unit", kUnitFailed},
    {VELMORA_ERROR_UNIT_BUSY, "unit-busy", 409},
    {VELMORA_ERROR_LIBRARY_MISSING, "image-library-missing", 503},
    {VELMORA_ERROR_LIBRARY_EXPORT, "image-library-export", 503},
    {VELMORA_ERROR_PORT_NOT_OPEN, "port-not-open", 409},
    {VELMORA_ERROR_NOT_IDLE, "not-idle", kUnitFailed},
    {VELMORA_ERROR_NOT_READY, "not-ready", kUnitFailed},
    {VELMORA_ERROR_TRANSFER, "transfer-failed", kUnitFailed},
    {VELMORA_ERROR_REPLY_SIZE, "reply-size", kUnitFailed},
    {VELMORA_ERROR_SHORT_DATA, "short-data", kUnitFailed},
    {VELMORA_ERROR_OUT_OF_MEMORY, "out-of-memory", 503},
    {VELMORA_ERROR_NO_CARD, "no-card", kUnitFailed},
    {VELMORA_ERROR_RESULT_TOO_LARGE, "result-too-large", kUnitFailed},
    {VELMORA_ERROR_FILE_NOT_WRITTEN, "file-not-written", 500},
    {VELMORA_ERROR_TIMED_OUT, "timed-out", 504},
    {VELMORA_ERROR_BAD_ARGUMENT, "bad-argument", 500},
    {VELMORA_ERROR_PIPE_NOT_OPENED, "pipe-not-opened", kUnitFailed},
    {VELMORA_ERROR_CLOSE_FAILED, "close-failed", kUnitFailed},
    {VELMORA_ERROR_SCALING_FAILED, "scaling-failed", 503},
    {VELMORA_ERROR_INTERNAL, "internal", 500},
};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// code has no row.
const DeviceErrorEntry* Find(int code) {
  for (const DeviceErrorEntry& entry : kDeviceErrors) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

const char* DeviceErrorName(int velmoraError) {
  const DeviceErrorEntry* entry = Find(velmoraError);
  return entry != nullptr ? entry->name : "unknown";
}

// For example, VELMORA_ERROR_TIMED_OUT gives 504, while a code without a row gives 502.
int DeviceErrorHttpStatus(int velmoraError) {
  const DeviceErrorEntry* entry = Find(velmoraError);
  return entry != nullptr ? entry->httpStatus : kUnitFailed;
}

}  // namespace bridge
