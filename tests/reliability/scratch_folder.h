// A fresh folder under /tmp that is the current directory while it lives
// (Carvell keeps its snapshot in the current directory), with a look at
// the files in it. Removed with everything in it at the end.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace reliability {

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/velmora-reliability-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    char* before = getcwd(nullptr, 0);
    if (before != nullptr) {
      previous_ = before;
      free(before);
    }
    if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
  }
  ~ScratchFolder() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) return;
    if (path_.empty()) return;
    RemoveAll();
    rmdir(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool Ready() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

  // The names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    DIR* folder = opendir(path_.c_str());
    if (folder == nullptr) return names;
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
  }

  void RemoveAll() const {
    for (const std::string& name : Files()) unlink((path_ + "/" + name).c_str());
  }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace reliability
