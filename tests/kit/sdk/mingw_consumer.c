/* A mingw-w64 program built from the SDK zip alone (its include/ and the
 * import libraries libX.dll.a of its lib/): the headers' __stdcall names
 * must resolve to the DLLs' plain exports. Without a unit it must see
 * OpenUSBPort fail and CloseUSBPort succeed; Carvell and ScalioFileMode
 * refuse a missing picture. Prints what it saw; exit status 0 when all of
 * that held. */
#include <stdio.h>

#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"

int main(void) {
  int width = 0;
  int height = 0;
  const int opened = OpenUSBPort();
  const int closed = CloseUSBPort();
  const int carvell = Carvell(NULL, &width, &height, 8, 2, 80);
  const int scalio = ScalioFileMode(NULL, NULL, 1);
  printf("open %d close %d carvell %d scalio %d\n", opened, closed, carvell, scalio);
  return opened == 0 && closed == 1 && carvell == 0 && scalio == 0 ? 0 : 1;
}
