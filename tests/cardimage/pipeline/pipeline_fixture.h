// Helpers of the pipeline tests: synthetic scans as caller's buffers, and
// a fixture that runs each test in an empty folder of its own, where the
// snapshot files appear.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "synthetic_scan.h"

namespace pipeline_test {

// A scan's pixels as a caller hands them over, with its size.
struct CallerPicture {
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  int bitCount = 0;
  synthscan::ScanTruth truth{};
};

inline CallerPicture FromRecipe(const synthscan::SyntheticScanRecipe& recipe) {
  synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(recipe);
  CallerPicture picture;
  picture.pixels = scan.pixels;
  picture.width = scan.width;
  picture.height = scan.height;
  picture.bitCount = scan.bitCount;
  picture.truth = scan.truth;
  return picture;
}

// A 640 x 480 scan with a 500 x 320 card turned by angleDegrees.
inline CallerPicture SmallScan(int bitCount, double angleDegrees, uint32_t seed = 3) {
  return FromRecipe(synthscan::CenteredCardRecipe(640, 480, bitCount, 500, 320, angleDegrees, seed));
}

class InEmptyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    previous_ = fs::current_path();
    // The process's tag keeps two runs at once out of each other's folder.
    folder_ = fs::temp_directory_path() /
              ("carvell-" + velmora_test::ProcessTag() + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  // Names of the files in the test's folder.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace pipeline_test
