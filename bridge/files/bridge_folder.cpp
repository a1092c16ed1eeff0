// The bridge's token file and picture folder (bridge_folder.h).
#include "files/bridge_folder.h"

#include <system_error>

#include "platform/user_files.h"

namespace bridge {

namespace fs = std::filesystem;

// Creates the two per-port entries in the user folder and takes them away again. Each path is
// stored once its entry exists, so Remove, which the destructor also calls, touches just what this
// object made, even after Prepare failed halfway.
bool BridgeFolder::Prepare(unsigned port, const std::string& token, std::string* error) {
  std::string user;
  if (!platform::PrepareUserFolder(&user)) {
    *error = "the per-user folder cannot be made, or others could write there";
    return false;
  }
  user_ = fs::u8path(user);
  const std::string name = "bridge-" + std::to_string(port);
  const fs::path pictures = user_ / (name + "-pictures");
  std::error_code failure;
  fs::remove_all(pictures, failure);  // left by a bridge that was killed
  if (!platform::CreatePrivateFolder(pictures.u8string())) {
    *error = "cannot make the picture folder " + pictures.u8string();
    return false;
  }
  // Stored before entering the folder, so that a failure to enter still leaves it to Remove.
  pictures_ = pictures;
  fs::current_path(pictures_, failure);
  if (failure) {
    *error = "cannot enter the picture folder " + pictures_.u8string();
    return false;
  }
  const fs::path tokenFile = user_ / (name + ".token");
  if (!platform::WritePrivateFile(tokenFile.u8string(), token + "\n")) {
    *error = "cannot write the token file " + tokenFile.u8string();
    return false;
  }
  tokenFile_ = tokenFile;
  return true;
}

void BridgeFolder::Remove() {
  std::error_code ignored;
  if (!pictures_.empty()) {
    // Step out first: Windows does not delete a folder that is a process's current directory.
    fs::current_path(user_, ignored);
    fs::remove_all(pictures_, ignored);
    // The cleared path makes a second Remove do nothing.
    pictures_.clear();
  }
  if (!tokenFile_.empty()) {
    fs::remove(tokenFile_, ignored);
    tokenFile_.clear();
  }
}

}  // namespace bridge
