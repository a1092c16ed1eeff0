// The library search on Linux (see platform/posix/library_search.h): which
// files stand for a Windows library name, and in which folders they are
// looked for. The current directory is never among them, so keeping it
// out of the search has nothing to do here.
#include "platform/library_search.h"

#include <unistd.h>

#include <climits>

#include "platform/posix/library_search.h"
#include "velmora_version.h"

namespace platform {
namespace posix {
namespace {

constexpr char kWindowsSuffix[] = ".dll";
constexpr std::size_t kWindowsSuffixLength = sizeof(kWindowsSuffix) - 1;

bool EndsWithDllSuffix(const std::string& name) {
  if (name.size() <= kWindowsSuffixLength) return false;
  const std::string tail = name.substr(name.size() - kWindowsSuffixLength);
  for (std::size_t i = 0; i < kWindowsSuffixLength; ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kWindowsSuffix[i]) return false;
  }
  return true;
}

// "Name.dll" (or "Name") as the file that stands for it: libName.so.
std::string SharedObjectName(const std::string& name) {
  std::string base = name;
  if (EndsWithDllSuffix(base)) base.resize(base.size() - kWindowsSuffixLength);
  return "lib" + base + ".so";
}

}  // namespace

std::vector<std::string> LibraryCandidates(const std::string& name, const std::string& programFolder) {
  if (name.empty() || name.find('\\') != std::string::npos) return {};
  if (name.find('/') != std::string::npos) return {name};
  const std::string fileName = SharedObjectName(name);
  std::vector<std::string> candidates;
  if (!programFolder.empty()) candidates.push_back(programFolder + "/" + fileName);
  // An installed kit's runtime libraries go by their SONAME alone (the
  // plain name is a development link), which also keeps a caller to the
  // major version it was built for.
  candidates.push_back(fileName + "." + std::to_string(VELMORA_VERSION_MAJOR));
  candidates.push_back(fileName);
  return candidates;
}

std::string RunningProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : program.substr(0, slash);
}

}  // namespace posix

void KeepCurrentDirectoryOutOfLibrarySearch() {}

std::string LibraryFileName(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return posix::SharedObjectName(name);
}

}  // namespace platform
