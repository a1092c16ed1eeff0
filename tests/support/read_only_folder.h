// A folder in which no file can be created, for the tests of a picture
// file that cannot be written: a scratch folder without write permission,
// or, where that does not stop this process (it runs as root, which the
// permission bits do not bind), the system's sysfs folder, which refuses
// every new file (under Wine through its drive Z:).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "scratch_folder.h"

namespace velmora_test {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const ScratchFolder& scratch) : folder_(scratch.File("read-only")) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, error);
    if (CanCreateFileIn(folder_)) {
#ifdef _WIN32
      folder_ = "Z:\\sys";
#else
      folder_ = "/sys";
#endif
    }
  }
  ~ReadOnlyFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  std::string File(const std::string& name) const { return (std::filesystem::path(folder_) / name).string(); }
  std::string Path() const { return folder_; }

 private:
  static bool CanCreateFileIn(const std::string& folder) {
    const std::string probe = (std::filesystem::path(folder) / "probe").string();
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) return false;
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
  }

  std::string folder_;
  std::string path_ = folder_;  // the scratch folder whose permissions are put back
};

}  // namespace velmora_test
