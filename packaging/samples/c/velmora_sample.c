/* velmora_sample.c: the device library from C. Opens the MRK-4400 unit,
 * prints its status, reads one card into 8-bit grey BMP files and closes
 * the port; when a call fails it prints why, from the library's
 * diagnostics text where the library has one (VelmoraGetLastError).
 *
 * Build, Windows (from this folder of the SDK; the program then runs with
 * bin\VelmoraDll.dll, Carvell.dll and Scalio.dll beside it):
 *   MSVC      cl /I..\..\include velmora_sample.c ..\..\lib\VelmoraDll.lib
 *   mingw-w64 i686-w64-mingw32-gcc -I../../include velmora_sample.c -L../../lib -lVelmoraDll -o
 * velmora_sample.exe Build, Linux (installed kit): cc velmora_sample.c $(pkg-config --cflags --libs
 * velmora-device) -o velmora_sample or CMake with the CMakeLists.txt beside this file: cmake -S . -B build &&
 * cmake --build build
 *
 * Run: velmora_sample [BASE]   writes BASE.bmp (one side) or BASE-0.bmp
 * and BASE-1.bmp (two sides); BASE defaults to "card". Exit status 0 when
 * a card was read. */
#if !defined(_WIN32) && !defined(_GNU_SOURCE)
#define _GNU_SOURCE /* RTLD_DEFAULT */
#endif
#include <stdio.h>
#include <string.h>

#include "VelmoraDll.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* int VelmoraGetLastError(char* text, int size): newer libraries tell why
 * the last call failed. Looked up at run time, so the sample runs with
 * libraries that do not have it yet. */
typedef int(VELMORA_CALL* SampleLastErrorFunction)(char*, int);

static SampleLastErrorFunction FindLastErrorFunction(void) {
#ifdef _WIN32
  HMODULE library = GetModuleHandleA("VelmoraDll.dll");
  return library ? (SampleLastErrorFunction)(void*)GetProcAddress(library, "VelmoraGetLastError") : NULL;
#else
  return (SampleLastErrorFunction)dlsym(RTLD_DEFAULT, "VelmoraGetLastError");
#endif
}

static void ReportFailure(const char* call) {
  char text[512] = "";
  SampleLastErrorFunction lastError = FindLastErrorFunction();
  if (lastError != NULL) {
    int code = lastError(text, (int)sizeof text);
    printf("%s failed: %s (code %d)\n", call, text, code);
  } else {
    printf("%s failed\n", call);
  }
}

static void PrintStatus(const DeviceStatus* status) {
  printf(
      "status: state %d%s, head raised %d, cover raised %d, checksum error %d,\n"
      "        head overheated %d, paper out %d, ribbon out %d, card jam %d\n",
      (int)status->state, status->state == 0 ? " (idle)" : "", (int)status->headRaised,
      (int)status->coverRaised, (int)status->checksumError, (int)status->headOverheated,
      (int)status->paperOut, (int)status->ribbonOut, (int)status->cardJam);
}

/* The files ReadPictureDataToBmp wrote for base and pictureMode. */
static void PrintPictureNames(const char* base, int pictureMode) {
  char stem[256];
  size_t length = strlen(base);
  const int hasExtension = length >= 4 && strcmp(base + length - 4, ".bmp") == 0;
  if (pictureMode == 1) {
    printf("wrote %s%s\n", base, hasExtension ? "" : ".bmp");
    return;
  }
  if (hasExtension) length -= 4;
  if (length >= sizeof stem) length = sizeof stem - 1;
  memcpy(stem, base, length);
  stem[length] = '\0';
  printf("wrote %s-0.bmp\nwrote %s-1.bmp\n", stem, stem);
}

static int ReadOneCard(const char* base) {
  DeviceStatus status;
  int pictureMode = 0;
  memset(&status, 0, sizeof status);
  if (!QueryStatus(&status)) {
    ReportFailure("QueryStatus");
    return 0;
  }
  PrintStatus(&status);
  if (status.state != 0) {
    printf("the unit is not idle; try again when it is\n");
    return 0;
  }
  if (!ReadPictureDataToBmp(base, &pictureMode, 80)) {
    ReportFailure("ReadPictureDataToBmp");
    return 0;
  }
  printf("ReadPictureDataToBmp: picture mode %d\n", pictureMode);
  PrintPictureNames(base, pictureMode);
  return 1;
}

int main(int argc, char** argv) {
  const char* base = argc > 1 ? argv[1] : "card";
  int read = 0;
  int opened = OpenUSBPort();
  printf("OpenUSBPort: %d\n", opened);
  if (opened) {
    read = ReadOneCard(base);
  } else {
    ReportFailure("OpenUSBPort");
  }
  printf("CloseUSBPort: %d\n", CloseUSBPort());
  return read ? 0 : 1;
}
