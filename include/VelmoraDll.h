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
 *                       picture of more than 64 Mi pixels (8192 x 8192;
 *                       the environment variable VELMORA_MAX_PICTURE_PIXELS,
 *                       1 to 268435456, sets another ceiling) is refused
 *                       before anything is read or allocated.
 *                       Each file is written whole under a temporary name
 *                       beside it and then takes the name: a file that
 *                       was there keeps what it held when the new one
 *                       cannot be written.
 *
 * VelmoraGetLastError  why the last call failed: a VelmoraError code and a
 *                       line of English text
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

/* Why the last call of one of the four functions above failed. The codes'
 * values are fixed: a released value keeps its meaning and is never
 * reused, and new codes get new values. The text of each is given with
 * what it names. */
typedef enum VelmoraError {
  VELMORA_OK = 0,                      /* the last call succeeded (or none was made) */
  VELMORA_ERROR_NO_UNIT = 1,           /* no unit answers under any of the driver's 20 names */
  VELMORA_ERROR_UNIT_BUSY = 2,         /* a unit's name exists but another program holds it
                                          (share mode 0); the name */
  VELMORA_ERROR_LIBRARY_MISSING = 3,   /* Scalio or Carvell cannot be loaded; its file name
                                          and the loader's reason */
  VELMORA_ERROR_LIBRARY_EXPORT = 4,    /* Scalio or Carvell lacks an export; the file and
                                          the export's name */
  VELMORA_ERROR_PORT_NOT_OPEN = 5,     /* the port is not open (OpenUSBPort first) */
  VELMORA_ERROR_NOT_IDLE = 6,          /* the unit is not idle: its state code and name
                                          and the flags set (card jammed, cover raised, ...) */
  VELMORA_ERROR_NOT_READY = 7,         /* the unit did not raise its ready bit: the request
                                          code and the number of polls */
  VELMORA_ERROR_TRANSFER = 8,          /* a transfer failed: the pipe (or the device) and the
                                          system's reason */
  VELMORA_ERROR_REPLY_SIZE = 9,        /* the picture size in the unit's reply was refused:
                                          the width and height */
  VELMORA_ERROR_SHORT_DATA = 10,       /* the unit stopped sending before the picture was
                                          complete: the bytes received and needed */
  VELMORA_ERROR_OUT_OF_MEMORY = 11,    /* a buffer could not be allocated: how many bytes */
  VELMORA_ERROR_NO_CARD = 12,          /* Carvell found no card in a picture: which picture,
                                          the analysis stage that failed, the threshold */
  VELMORA_ERROR_RESULT_TOO_LARGE = 13, /* the card picture would not fit the picture's
                                          buffer: its size */
  VELMORA_ERROR_FILE_NOT_WRITTEN = 14, /* a picture file could not be written: its name
                                          and the system's reason */
  VELMORA_ERROR_TIMED_OUT = 15,        /* a transfer did not finish within its time limit:
                                          the pipe */
  VELMORA_ERROR_BAD_ARGUMENT = 16,     /* an argument was refused: which one and why */
  VELMORA_ERROR_PIPE_NOT_OPENED = 17,  /* the unit was found but one of its pipes did not
                                          open: the pipe and the system's reason */
  VELMORA_ERROR_CLOSE_FAILED = 18,     /* releasing a library or closing a handle failed:
                                          which one and the system's reason */
  VELMORA_ERROR_SCALING_FAILED = 19,   /* Scalio did not scale a picture: its size */
  VELMORA_ERROR_INTERNAL = 20          /* an unexpected failure inside the library */
} VelmoraError;

VELMORA_API int VELMORA_CALL OpenUSBPort(void);
VELMORA_API int VELMORA_CALL CloseUSBPort(void);
VELMORA_API int VELMORA_CALL QueryStatus(DeviceStatus* status);
VELMORA_API int VELMORA_CALL ReadPictureDataToBmp(const char* fileName, int* pictureMode, int threshold);

/* Returns the VelmoraError of the last call of OpenUSBPort, CloseUSBPort,
 * QueryStatus or ReadPictureDataToBmp in this process (VELMORA_OK after a
 * success), and writes its text into text: zero-terminated UTF-8, at most
 * size bytes with the zero, cut before a character that does not fit.
 * Nothing is written when text is null or size is 0 or less. The record is
 * shared by every thread of the process; it is not changed by this call. */
VELMORA_API int VELMORA_CALL VelmoraGetLastError(char* text, int size);

typedef int(VELMORA_CALL* OpenUSBPortFunction)(void);
typedef int(VELMORA_CALL* CloseUSBPortFunction)(void);
typedef int(VELMORA_CALL* QueryStatusFunction)(DeviceStatus*);
typedef int(VELMORA_CALL* ReadPictureDataToBmpFunction)(const char*, int*, int);
typedef int(VELMORA_CALL* VelmoraGetLastErrorFunction)(char*, int);

#endif
