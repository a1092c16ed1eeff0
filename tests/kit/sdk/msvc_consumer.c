/* A program linked the MSVC way from the SDK zip alone: compiled by clang
 * for i686-pc-windows-msvc and linked by lld-link against the COFF import
 * libraries X.lib. There is no MSVC runtime here, so it is freestanding:
 * its own entry point and three KERNEL32 functions. Without a unit it must
 * see OpenUSBPort fail and CloseUSBPort succeed; Carvell and
 * ScalioFileMode refuse a missing picture. Writes what it saw; exit status
 * 0 when all of that held. */
#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void __stdcall ConsumerStart(void) {
  int width = 0;
  int height = 0;
  const int opened = OpenUSBPort();
  const int closed = CloseUSBPort();
  const int carvell = Carvell(0, &width, &height, 8, 2, 80);
  const int scalio = ScalioFileMode(0, 0, 1);
  /* static: no copy from a template, which would need memcpy. */
  static char line[] = "open ? close ? carvell ? scalio ?\n";
  unsigned long written = 0;
  line[5] = (char)('0' + opened);
  line[13] = (char)('0' + closed);
  line[23] = (char)('0' + carvell);
  line[32] = (char)('0' + scalio);
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof line - 1, &written, 0);
  ExitProcess(opened == 0 && closed == 1 && carvell == 0 && scalio == 0 ? 0 : 1);
}
