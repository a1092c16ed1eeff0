// A folder of its own for one test, removed with everything in it when the
// test ends. ScratchFolder only makes it; WorkInScratchFolder also makes it
// the current folder while it lives (Carvell keeps its snapshot and the
// device library its pictures where the caller runs).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace velmora_test {

class ScratchFolder {
 public:
  ScratchFolder() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "velmora";
    if (test != nullptr) name += std::string("-") + test->test_suite_name() + "-" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names
    }
    // A folder of this process's own: the same test run at the same time
    // by another build or checkout on the machine must not share it.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !ready_; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(random()));
      path_ = std::filesystem::path(testing::TempDir()) / (name + suffix);
      std::error_code error;
      ready_ = std::filesystem::create_directory(path_, error);
    }
  }
  virtual ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool Ready() const { return ready_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }

  // Removes everything in the folder.
  void Clear() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

  // The names of the files in the folder, sorted.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
  bool ready_ = false;
};

class WorkInScratchFolder : public ScratchFolder {
 public:
  WorkInScratchFolder() {
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    if (ScratchFolder::Ready()) std::filesystem::current_path(Path(), error);
    entered_ = ScratchFolder::Ready() && !error;
  }
  ~WorkInScratchFolder() override {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  }

  bool Ready() const { return ScratchFolder::Ready() && entered_; }

 private:
  std::filesystem::path previous_;
  bool entered_ = false;
};

}  // namespace velmora_test
