// The carvell tool as a user runs it, in the test's own process: command
// lines, output names, batches with bad files in them, --report.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapImage.h"
#include "carvell_tool.h"
#include "image/write_bitmap_file.h"
#include "scratch_folder.h"
#include "synthetic_scan.h"
#include "tool_options.h"

namespace carvell_tool_test {
namespace {

struct OptionsCase {
  std::vector<const char*> args;
  bool ok;
  int mode, threshold;
  bool report;
};

TEST(ToolOptionsTest, CommandLines) {
  const OptionsCase cases[] = {
      {{"a.bmp"}, true, 2, 160, false},
      {{"-m", "bicubic", "a.bmp", "b.png"}, true, 1, 160, false},
      {{"--method=nearest", "--threshold", "90", "a.bmp"}, true, 3, 90, false},
      {{"-r", "-t", "255", "a.bmp"}, true, 2, 255, true},
      {{"--", "-odd-name.bmp"}, true, 2, 160, false},
      {{}, false, 0, 0, false},
      {{"-m", "lanczos", "a.bmp"}, false, 0, 0, false},
      {{"-t", "0", "a.bmp"}, false, 0, 0, false},
      {{"-t", "256", "a.bmp"}, false, 0, 0, false},
      {{"-t", "12x", "a.bmp"}, false, 0, 0, false},
      {{"a.bmp", "-m"}, false, 0, 0, false},
      {{"--frobnicate", "a.bmp"}, false, 0, 0, false},
      {{"-o", "", "a.bmp"}, false, 0, 0, false},
  };
  for (const OptionsCase& c : cases) {
    std::vector<const char*> argv = {"carvell"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    carvell_tool::ToolOptions options;
    std::string error;
    const bool ok =
        carvell_tool::ParseToolOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    ASSERT_EQ(ok, c.ok) << line << error;
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.mode, c.mode) << line;
    EXPECT_EQ(options.threshold, c.threshold) << line;
    EXPECT_EQ(options.report, c.report) << line;
  }
}

TEST(ToolOptionsTest, OutputNames) {
  struct Case {
    const char *input, *pattern, *dir, *expected;
  } cases[] = {
      {"scans/a.bmp", "{name}-card.{ext}", "", "scans/a-card.bmp"},
      {"a.png", "{name}-card.{ext}", "", "a-card.png"},
      {"scans/a.bmp", "{name}.png", "out", "out/a.png"},
      {"scans/a.bmp", "card-{n}.bmp", "out/", "out/card-3.bmp"},
      {"noext", "{name}-card.{ext}", "", "noext-card.bmp"},
      {"x.y/noext", "{name}.{ext}", "", "x.y/noext.bmp"},
      {".hidden", "{name}-c.{ext}", "", ".hidden-c.bmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(carvell_tool::OutputPathFor(c.input, 3, c.pattern, c.dir), c.expected) << c.input;
  }
}

TEST(ToolOptionsTest, JsonStrings) {
  EXPECT_EQ(carvell_tool::JsonString("a.bmp"), "\"a.bmp\"");
  EXPECT_EQ(carvell_tool::JsonString("C:\\scans\\\"x\".bmp"), "\"C:\\\\scans\\\\\\\"x\\\".bmp\"");
  EXPECT_EQ(carvell_tool::JsonString(std::string("a\nb\x01", 4)), "\"a\\u000ab\\u0001\"");
}

// A folder with scans in it; the tool runs with it as current folder
// (where the library's snapshots appear).
class ToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("carvell-run-" + velmora_test::ProcessTag() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  static void WriteScan(const std::string& name, int bitCount, double angle, bool blank = false) {
    synthscan::SyntheticScan scan =
        synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(640, 480, bitCount, 500, 320, angle, 21));
    if (blank) std::fill(scan.pixels.begin(), scan.pixels.end(), 0);
    BitmapImage image = synthscan::ImageOf(scan);
    ASSERT_EQ(cardimage::WriteBitmapFile(image, name.c_str()), 1);
  }

  // Runs the tool; returns its status with what it printed.
  int Run(std::vector<const char*> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::vector<const char*> argv = {"carvell"};
    argv.insert(argv.end(), args.begin(), args.end());
    FILE* outFile = tmpfile();
    FILE* errFile = tmpfile();
    const int status =
        carvell_tool::RunCarvellTool(static_cast<int>(argv.size()), argv.data(), outFile, errFile, false);
    if (out) *out = Slurp(outFile);
    if (err) *err = Slurp(errFile);
    fclose(outFile);
    fclose(errFile);
    return status;
  }

  static std::string Slurp(FILE* file) {
    std::string text;
    rewind(file);
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    return text;
  }

  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

TEST_F(ToolRunTest, BatchGoesOnPastBadFiles) {
  WriteScan("good8.bmp", 8, 3.0);
  WriteScan("good24.bmp", 24, -5.0);
  WriteScan("blank.bmp", 8, 0.0, true);
  std::ofstream("text.bmp") << "not a picture";
  std::string err;
  const int status =
      Run({"-o", "{name}-card.bmp", "good8.bmp", "missing.bmp", "text.bmp", "blank.bmp", "good24.bmp"},
          nullptr, &err);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(std::filesystem::exists("good8-card.bmp"));
  EXPECT_TRUE(std::filesystem::exists("good24-card.bmp"));
  EXPECT_FALSE(std::filesystem::exists("blank-card.bmp"));
  EXPECT_NE(err.find("missing.bmp: cannot open the file"), std::string::npos) << err;
  EXPECT_NE(err.find("text.bmp: not a BMP"), std::string::npos) << err;
  EXPECT_NE(err.find("blank.bmp: no card found"), std::string::npos) << err;
  // No snapshot stays behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find("good") == 0 || name == "blank.bmp" || name == "text.bmp") << name;
  }
}

TEST_F(ToolRunTest, ResultIsTheCroppedCardInTheChosenFormat) {
  WriteScan("scan.bmp", 8, 2.0);
  ASSERT_EQ(Run({"-m", "bicubic", "-d", ".", "-o", "{name}-{n}.bmp", "scan.bmp"}), 0);
  std::ifstream in("scan-1.bmp", std::ios::binary);
  unsigned char header[54];
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), 54));
  const int width = header[18] | header[19] << 8, height = header[22] | header[23] << 8;
  EXPECT_NEAR(width, 320, 2);  // turned a quarter turn: the card's height across
  EXPECT_NEAR(height, 500, 2);
  EXPECT_EQ(header[28], 8);
  EXPECT_EQ(Run({"-o", "{name}.gif", "scan.bmp"}), 1);
  EXPECT_EQ(Run({"-o", "{name}.{ext}", "scan.bmp"}), 1);  // would replace the input
}

TEST_F(ToolRunTest, ReportPrintsOneJsonLineAFile) {
  WriteScan("turned.bmp", 8, -4.0);
  WriteScan("blank.bmp", 8, 0.0, true);
  std::string out;
  EXPECT_EQ(Run({"--report", "turned.bmp", "blank.bmp"}, &out), 1);
  const size_t newline = out.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string first = out.substr(0, newline), second = out.substr(newline + 1);
  EXPECT_EQ(first.find("{\"file\":\"turned.bmp\",\"card\":true,\"corners\":{\"left\":["), 0u) << first;
  for (const char* key :
       {"\"top\":[", "\"right\":[", "\"bottom\":[", "\"skewDegrees\":-", "\"width\":3", "\"height\":"})
    EXPECT_NE(first.find(key), std::string::npos) << key << " in " << first;
  const size_t skew = first.find("\"skewDegrees\":");
  EXPECT_NEAR(atof(first.c_str() + skew + 14), -4.0, 0.3);
  EXPECT_EQ(second, "{\"file\":\"blank.bmp\",\"card\":false,\"error\":\"no card found\"}\n");
  // Nothing written.
  EXPECT_FALSE(std::filesystem::exists("turned-card.bmp"));
}

TEST_F(ToolRunTest, HelpAndBadCommandLines) {
  std::string out, err;
  EXPECT_EQ(Run({"--help"}, &out), 0);
  EXPECT_NE(out.find("usage: carvell"), std::string::npos);
  EXPECT_EQ(Run({"--method", "sharp", "x.bmp"}, nullptr, &err), 2);
  EXPECT_NE(err.find("unknown method"), std::string::npos);
  EXPECT_EQ(Run({}, nullptr, &err), 2);
}

}  // namespace
}  // namespace carvell_tool_test
