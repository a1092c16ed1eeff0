// The bridge's files in the user folder (platform/user_files.h):
//
//   bridge-<port>.token      the token, 0600, for integrators to read
//   bridge-<port>-pictures/  the private picture folder, 0700
//
// While the bridge runs the picture folder is also its current directory:
// Carvell keeps a snapshot of each picture it turns in the current
// directory, and that is a copy of the card too. Both are removed when the
// bridge stops; a folder left behind by a bridge that was killed is removed
// by the next one started on the same port (which holds that port, so no
// other bridge can be using the folder).
#pragma once

#include <filesystem>
#include <string>

namespace bridge {

class BridgeFolder {
 public:
  BridgeFolder() = default;
  ~BridgeFolder() { Remove(); }
  BridgeFolder(const BridgeFolder&) = delete;
  BridgeFolder& operator=(const BridgeFolder&) = delete;

  // Makes both and enters the picture folder; false with the reason.
  bool Prepare(unsigned port, const std::string& token, std::string* error);
  const std::filesystem::path& Pictures() const { return pictures_; }
  const std::filesystem::path& TokenFile() const { return tokenFile_; }

  // Leaves the picture folder and removes it with all in it, and the token
  // file.
  void Remove();

 private:
  std::filesystem::path user_;
  std::filesystem::path pictures_;
  std::filesystem::path tokenFile_;
};

}  // namespace bridge
