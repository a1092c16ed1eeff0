// Where the Linux layer looks for a library named as on Windows (the Linux
// side of platform/library_search.h). Posix only.
//
// "Name.dll" stands for libName.so (a name without ".dll" for libName.so
// too). It is looked for in the running program's folder first, then by
// the loader's default search (a bare file name, which dlopen never looks
// up in the current directory) under the kit's SONAME libName.so.MAJOR,
// then as libName.so. A name that holds a '/' is a path and is
// loaded as given; a name with a '\' is refused.
#pragma once

#include <string>
#include <vector>

namespace platform {
namespace posix {

// The files to hand to dlopen, in order; empty when the name is refused.
std::vector<std::string> LibraryCandidates(const std::string& name, const std::string& programFolder);

// The folder of the running program (from /proc/self/exe), or empty.
std::string RunningProgramFolder();

}  // namespace posix
}  // namespace platform
