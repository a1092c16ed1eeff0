// VelmoraGetLastError: the last export's outcome. It does not take the
// exchange lock, so it answers at once while another thread's exchange
// runs (state/last_error.h).
#include "VelmoraDll.h"
#include "state/last_error.h"

VELMORA_API int VELMORA_CALL VelmoraGetLastError(char* text, int size) {
  try {
    return device::ReadLastError(text, size);
  } catch (...) {
    return VELMORA_ERROR_INTERNAL;
  }
}
