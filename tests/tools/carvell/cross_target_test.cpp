// The same scans through the native carvell and the Windows carvell.exe
// (under Wine): the two builds must give the same pictures except where
// the platforms' sine, cosine, arc tangent and tangent differ in the last
// bit, which changes about one scan in a hundred. The test counts the
// pictures that differ and fails above 3 %. It is skipped, with a message,
// when the Windows build's folder or Wine is missing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BitmapImage.h"
#include "image/write_bitmap_file.h"
#include "scratch_folder.h"
#include "synthetic_scan.h"

namespace carvell_tool_test {
namespace {

namespace fs = std::filesystem;

const int kScans = 90;
const double kAllowedShare = 0.03;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WineFound() { return system("wine --version > /dev/null 2>&1") == 0; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST(CrossTargetTest, NativeAndWindowsToolsAgree) {
  const std::string windowsBin = CARVELL_WIN32_BIN;
  const fs::path windowsTool = fs::path(windowsBin) / "carvell.exe";
  if (windowsBin.empty() || !fs::exists(windowsTool)) {
    GTEST_SKIP() << "no Windows build (configure with -DVELMORA_WIN32_BIN=<build/win32/bin> and build it)";
  }
  if (!WineFound()) GTEST_SKIP() << "wine is not installed";

  const fs::path folder = fs::temp_directory_path() / ("carvell-cross-target-" + velmora_test::ProcessTag());
  fs::remove_all(folder);
  fs::create_directories(folder / "native");
  fs::create_directories(folder / "windows");
  const char* methods[3] = {"bicubic", "bilinear", "nearest"};
  std::vector<std::string> inputs[3];
  // Sizes, depths, turns and card positions varied scan by scan.
  for (int k = 0; k < kScans; ++k) {
    const int width = 500 + (k * 97) % 900;
    const int height = width * 2 / 3 + (k * 13) % 60;
    const int bitCount = k % 7 == 3 ? 24 : (k % 11 == 5 ? 1 : 8);
    const double angle = -10.0 + (k * 37 % 201) / 10.0;
    synthscan::SyntheticScanRecipe recipe =
        synthscan::CenteredCardRecipe(width, height, bitCount, width * 0.78, height * 0.70, angle, 100 + k);
    recipe.centerX += (k % 5) - 2;
    synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(recipe);
    BitmapImage image = synthscan::ImageOf(scan);
    const std::string name = "scan" + std::to_string(k) + ".bmp";
    ASSERT_EQ(cardimage::WriteBitmapFile(image, (folder / name).string().c_str()), 1);
    inputs[k % 3].push_back(name);
  }

  // Each tool runs in the scans' folder (where the snapshots appear), one
  // batch a method.
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  for (int m = 0; m < 3; ++m) {
    std::string files;
    for (const std::string& name : inputs[m]) files += " " + name;
    const std::string options = std::string(" -q -m ") + methods[m] + " -o '{name}.bmp' -d ";
    system((Quoted(CARVELL_NATIVE_TOOL) + options + "native" + files + " 2> native.log").c_str());
    system(
        ("wine " + Quoted(windowsTool.string()) + options + "windows" + files + " 2> windows.log").c_str());
  }
  fs::current_path(previous);

  int differ = 0, produced = 0;
  std::string which;
  for (int k = 0; k < kScans; ++k) {
    const std::string name = "scan" + std::to_string(k) + ".bmp";
    const bool inNative = fs::exists(folder / "native" / name);
    const bool inWindows = fs::exists(folder / "windows" / name);
    produced += inNative ? 1 : 0;
    if (inNative != inWindows ||
        (inNative && ReadAll(folder / "native" / name) != ReadAll(folder / "windows" / name))) {
      ++differ;
      which += " " + name;
    }
  }
  printf("cross-target: %d of %d pictures differ between the native and the Windows build%s\n", differ,
         kScans, which.c_str());
  EXPECT_GE(produced, kScans * 9 / 10)
      << "the native tool found too few cards; see " << folder / "native.log";
  EXPECT_LE(differ, static_cast<int>(kAllowedShare * kScans));
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace carvell_tool_test
