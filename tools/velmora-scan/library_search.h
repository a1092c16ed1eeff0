// Takes the current directory out of the library search of this process,
// so that a stray library in the folder where pictures are written is
// never loaded in place of the kit's own. The program's folder stays first.
#pragma once

void KeepCurrentDirectoryOutOfLibrarySearch();
