// The backend's configuration file, velmora.conf: the device characters
// whose units it lists and opens, one a line, in the order given.
//
//   # comment
//   0
//   1
//
// A character is one of the twenty the device library looks under (the
// digits, then ':' to 'C'); any other line is ignored. Without the file
// the backend looks under all twenty; a file looks under exactly the
// characters it lists.
//
// Where: the folders of SANE_CONFIG_DIR (separated by ':'; one that ends
// in ':' is followed by the installed folder), else the installed folder
// (the folder of dll.conf). The first folder that holds velmora.conf
// counts. The current folder is never searched unless named.
#pragma once

#include <string>
#include <vector>

namespace velmora_sane {

constexpr char kConfigFileName[] = "velmora.conf";

struct BackendConfig {
  std::vector<char> deviceCharacters;
};

// The folders to search, in order, from the value of SANE_CONFIG_DIR
// (nullptr when it is not set) and the installed folder.
std::vector<std::string> ConfigFolders(const char* configDirVariable, const std::string& installedFolder);

// The device characters of a file's text; each listed once, in order.
BackendConfig ParseBackendConfig(const std::string& text);

// Reads velmora.conf from the first of the folders that has one; all
// twenty characters when none has.
BackendConfig LoadBackendConfig(const std::vector<std::string>& folders);

// The installed configuration folder (set at build time).
std::string InstalledConfigFolder();

}  // namespace velmora_sane
