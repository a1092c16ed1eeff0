// carvell: deskews and crops card pictures from files (carvell --help).
#include <stdio.h>

#ifdef _WIN32
#include <io.h>
#define CARVELL_ISATTY _isatty
#define CARVELL_FILENO _fileno
#else
#include <unistd.h>
#define CARVELL_ISATTY isatty
#define CARVELL_FILENO fileno
#endif

#include "carvell_tool.h"

int main(int argc, char** argv) {
  const bool terminal = CARVELL_ISATTY(CARVELL_FILENO(stderr)) != 0;
  return carvell_tool::RunCarvellTool(argc, argv, stdout, stderr, terminal);
}
