// A folder of its own for one test, removed with everything in it when the
// test ends. ScratchFolder only makes it; WorkInScratchFolder also makes it
// the current folder while it lives (Carvell keeps its snapshot and the
// device library its pictures where the caller runs). The name holds the
// test's name and a tag of the test process, so that two runs at the same
// time (two builds, two checkouts on one machine) never share a folder:
// they would clear each other's files and meet each other's snapshots.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace velmora_test {

// Eight hex digits, drawn once per process.
inline const std::string& ProcessTag() {
  static const std::string tag = [] {
    std::random_device source;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned value = source() ^ static_cast<unsigned>(ticks) ^ static_cast<unsigned>(ticks >> 32);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return std::string(text);
  }();
  return tag;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "velmora-" + ProcessTag();
    if (test != nullptr) name += std::string("-") + test->test_suite_name() + "-" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names
    }
    path_ = std::filesystem::path(testing::TempDir()) / name;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    ready_ = std::filesystem::create_directories(path_, error);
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
