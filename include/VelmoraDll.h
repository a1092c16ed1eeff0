/* VelmoraDll: the host side of the MRK-4400 card unit.
 *
 * OpenUSBPort           binds Scalio and Carvell, then finds the unit among
 *                       the still-image driver's device names and opens
 *                       its pipes
 * CloseUSBPort          releases the image libraries and closes the port
 * QueryStatus           reads the unit's 8-byte status into a DeviceStatus
 * ReadPictureDataToBmp  fetches the scanned side(s) of a card, scales them
 *                       to two thirds, deskews and crops them and stores
 *                       8-bit grey BMP files; *pictureMode receives 1 (one
 *                       file), 2 or 3 (two files, "-0" and "-1"). A
 *                       picture of more than 64 Mi pixels (8192 x 8192)
 *                       is refused before anything is read or allocated.
 *                       Each file is written whole under a temporary name
 *                       beside it and then takes the name: a file that
 *                       was there keeps what it held when the new one
 *                       cannot be written.
 *
 * Each function returns 1 on success and 0 on failure. Calls from several
 * threads are held apart by the library: each call runs alone, and a call
 * waits while another runs. So the port cannot be closed while a call
 * waits for the unit: CloseUSBPort runs once that call has ended.
 *
 * Every transfer with the unit has a time limit, 5 s plus 2 ms for every
 * KiB it moves; a unit that does not answer within it fails the call, as
 * a failed transfer would, so no call waits for ever. For a slow unit the
 * environment variable VELMORA_TRANSFER_TIMEOUT_MS (1 to 600000) sets
 * another base than 5000. */
#ifndef VELMORA_DLL_H
#define VELMORA_DLL_H

#include <stdint.h>

#include "VelmoraCall.h"

typedef struct DeviceStatus {
  int32_t state;      /* 0 idle, 32 scanning, 128 feeding, 240 error, ... */
  int32_t headRaised; /* each flag 0 or 1 */
  int32_t coverRaised;
  int32_t checksumError;
  int32_t headOverheated;
  int32_t paperOut;
  int32_t ribbonOut;
  int32_t cardJam;
} DeviceStatus;

VELMORA_API int VELMORA_CALL OpenUSBPort(void);
VELMORA_API int VELMORA_CALL CloseUSBPort(void);
VELMORA_API int VELMORA_CALL QueryStatus(DeviceStatus* status);
VELMORA_API int VELMORA_CALL ReadPictureDataToBmp(const char* fileName, int* pictureMode, int threshold);

typedef int(VELMORA_CALL* OpenUSBPortFunction)(void);
typedef int(VELMORA_CALL* CloseUSBPortFunction)(void);
typedef int(VELMORA_CALL* QueryStatusFunction)(DeviceStatus*);
typedef int(VELMORA_CALL* ReadPictureDataToBmpFunction)(const char*, int*, int);

#endif
