// The SANE 1 entry points of the backend "velmora", under the names
// libsane's dll backend looks up (sane_velmora_init, ...). Declared once
// here for the definitions and for the programs that call the backend
// directly (tests, fuzz targets): a C name carries no signature, so a
// declaration written elsewhere would link even when it was wrong.
#pragma once

#include <sane/sane.h>

#define VELMORA_SANE_EXPORT extern "C" __attribute__((visibility("default")))

VELMORA_SANE_EXPORT SANE_Status sane_velmora_init(SANE_Int* versionCode, SANE_Auth_Callback authorize);
VELMORA_SANE_EXPORT void sane_velmora_exit(void);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_get_devices(const SANE_Device*** list, SANE_Bool localOnly);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_open(SANE_String_Const name, SANE_Handle* handle);
VELMORA_SANE_EXPORT void sane_velmora_close(SANE_Handle handle);
VELMORA_SANE_EXPORT const SANE_Option_Descriptor* sane_velmora_get_option_descriptor(SANE_Handle handle,
                                                                                     SANE_Int option);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_control_option(SANE_Handle handle, SANE_Int option,
                                                            SANE_Action action, void* value, SANE_Int* info);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_get_parameters(SANE_Handle handle, SANE_Parameters* parameters);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_start(SANE_Handle handle);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                                                  SANE_Int* length);
VELMORA_SANE_EXPORT void sane_velmora_cancel(SANE_Handle handle);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_set_io_mode(SANE_Handle handle, SANE_Bool nonBlocking);
VELMORA_SANE_EXPORT SANE_Status sane_velmora_get_select_fd(SANE_Handle handle, SANE_Int* descriptor);
VELMORA_SANE_EXPORT SANE_String_Const sane_velmora_strstatus(SANE_Status status);
