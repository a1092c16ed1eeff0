// velmora.conf (see backend_config.h). The file is outside input: it is
// read up to a fixed size, and a line that is not exactly one of the
// twenty device characters (blanks and a comment aside) counts for
// nothing.
#include "config/backend_config.h"

#include <algorithm>
#include <cstdio>

#include "log/backend_log.h"
#include "transport/transport.h"

#ifndef VELMORA_SANE_CONFIG_DIR
// Used only when the build does not define the folder itself.
#define VELMORA_SANE_CONFIG_DIR "/etc/sane.d"
#endif

namespace velmora_sane {
namespace {

constexpr std::size_t kMaxConfigBytes = 64 * 1024;  // a longer file is read this far

bool IsDeviceCharacter(char c) {
  for (int i = 0; i < device::kDeviceNameCount; ++i) {
    if (device::DeviceCharacter(i) == c) return true;
  }
  return false;
}

// Stripping '\r' lets files with CRLF line ends parse: " 3\r" has its first and last non-blank at
// 1 and yields "3". Once first is found, the search for the last cannot fail.
std::string Trimmed(const std::string& line) {
  const std::string blanks = " \t\r\n";
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// False means only that the file could not be opened; an empty file gives true and an empty text.
bool ReadWholeFile(const std::string& path, std::string* text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  text->assign(kMaxConfigBytes, '\0');
  text->resize(std::fread(&(*text)[0], 1, kMaxConfigBytes, file));
  std::fclose(file);
  return true;
}

}  // namespace

// "/a:/b:" gives /a, /b and then the installed folder; empty parts between colons are skipped. A
// variable that is set but empty gives no folders at all, and LoadBackendConfig then falls back to
// every device character.
std::vector<std::string> ConfigFolders(const char* configDirVariable, const std::string& installedFolder) {
  if (configDirVariable == nullptr) return {installedFolder};
  std::vector<std::string> folders;
  const std::string value = configDirVariable;
  std::size_t start = 0;
  while (start <= value.size()) {
    // Without a further ':' find returns npos, which min turns into the end of the value; start
    // then passes size() and the loop ends.
    const std::size_t end = std::min(value.find(':', start), value.size());
    if (end > start) folders.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  if (!value.empty() && value.back() == ':') folders.push_back(installedFolder);
  return folders;
}

BackendConfig ParseBackendConfig(const std::string& text) {
  BackendConfig config;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // The comment goes before the blanks, so "1 # left" becomes "1 " and then "1". With no '#',
    // npos keeps the whole line.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (line.size() != 1 || !IsDeviceCharacter(line[0])) {
      Log(kLogFailure, "%s: ignoring \"%.40s\": not a device character", kConfigFileName, line.c_str());
      continue;
    }
    std::vector<char>& listed = config.deviceCharacters;
    if (std::find(listed.begin(), listed.end(), line[0]) == listed.end()) listed.push_back(line[0]);
  }
  return config;
}

BackendConfig LoadBackendConfig(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::string text;
    const std::string path = folder + "/" + kConfigFileName;
    if (!ReadWholeFile(path, &text)) continue;
    Log(kLogStep, "reading %s", path.c_str());
    // The first file that opens settles the result, even when it lists nothing: the list is then
    // empty, and neither later folders nor the full set below are used.
    return ParseBackendConfig(text);
  }
  BackendConfig all;
  for (int i = 0; i < device::kDeviceNameCount; ++i)
    all.deviceCharacters.push_back(device::DeviceCharacter(i));
  return all;
}

std::string InstalledConfigFolder() { return VELMORA_SANE_CONFIG_DIR; }

}  // namespace velmora_sane
