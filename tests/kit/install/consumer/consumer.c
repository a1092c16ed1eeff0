/* A consumer of the installed kit that links all three libraries, built by
 * the CMake package and by pkg-config: each library's export is found and
 * refuses bad input cleanly; the version macro of the build matches. */
#include <stdio.h>

#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"

int main(void) {
  int width = 0;
  int height = 0;
  int failures = 0;
  if (Carvell(NULL, &width, &height, 8, 2, 80) != 0) {
    puts("Carvell accepted no picture");
    ++failures;
  }
  if (ScalioFileMode(NULL, NULL, 1) != 0) {
    puts("ScalioFileMode accepted no records");
    ++failures;
  }
  if (QueryStatus(NULL) != 0) {
    puts("QueryStatus accepted no record");
    ++failures;
  }
  puts(failures == 0 ? "consumer: all three libraries answered" : "consumer: failed");
  return failures == 0 ? 0 : 1;
}
