// The carvell tool as a user runs it, in the test's own process: command
// lines, output names, batches with bad files in them, --report for every
// input, names that clash, the output folder, a file of each reader form
// made by ImageMagick (natively) with its resolution carried, and -j 4
// writing the very bytes of -j 1.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapImage.h"
#include "bmp_files.h"
#include "carvell_tool.h"
#include "image/write_bitmap_file.h"
#include "png_files.h"
#include "scratch_folder.h"
#include "synthetic_scan.h"
#include "tool_options.h"
#include "whole_file.h"

namespace carvell_tool_test {
namespace {

// One command line and what parsing it should give. The fields after ok count only when ok is
// true; refused lines carry zeros there.
struct OptionsCase {
  std::vector<const char*> args;
  bool ok;
  int mode, threshold;
  bool report;
};

TEST(ToolOptionsTest, CommandLines) {
  // The first row shows the defaults, mode 2 and threshold 160. The threshold's upper limit is
  // tested from both sides (255 passes, 256 fails), 12x shows that trailing characters are
  // refused, and after -- a name may begin with a dash.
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
    // Element 0 stands for the program name, as in main. No null pointer closes the list, so the
    // parser has to go by the count.
    std::vector<const char*> argv = {"carvell"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    carvell_tool::ToolOptions options;
    std::string error;
    const bool ok =
        carvell_tool::ParseToolOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    // Stops here on a mismatch, because the options of a refused line have no defined expectation
    // to compare with.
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
  // An empty folder keeps the input's own, while a given one replaces it, with or without a
  // closing slash. Only a dot inside the last part of the path starts an extension: x.y/noext and
  // .hidden have none and get bmp. The 3 is what {n} becomes.
  for (const Case& c : cases) {
    EXPECT_EQ(carvell_tool::OutputPathFor(c.input, 3, c.pattern, c.dir), c.expected) << c.input;
  }
}

TEST(ToolOptionsTest, JsonStrings) {
  EXPECT_EQ(carvell_tool::JsonString("a.bmp"), "\"a.bmp\"");
  // The plain text is C:\scans\"x".bmp; both backslashes and both quotes gain a backslash.
  EXPECT_EQ(carvell_tool::JsonString("C:\\scans\\\"x\".bmp"), "\"C:\\\\scans\\\\\\\"x\\\".bmp\"");
  // The explicit length counts a, newline, b and the byte 1. Control characters come out as
  // four-digit escapes, the newline included, which also keeps a report entry on one line.
  EXPECT_EQ(carvell_tool::JsonString(std::string("a\nb\x01", 4)), "\"a\\u000ab\\u0001\"");
}

// A folder with scans in it; the tool runs with it as current folder
// (where the library's snapshots appear).
class ToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the folder changes below, as TearDown needs it to return.
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("carvell-run-" + velmora_test::ProcessTag() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    // Leave the folder before removing it: Windows refuses to delete a current folder, and
    // elsewhere the next test would start in one that no longer exists.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Writes a 640 x 480 scan with a 500 x 320 card into the current folder. Tests that need an
  // input without a card pass blank, which sets every pixel byte to zero after the scan is made.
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
    // Temporary files stand in for the two output streams, so the tool prints as usual and the
    // text can be read back. They vanish when closed, hence the reading before fclose.
    FILE* outFile = tmpfile();
    FILE* errFile = tmpfile();
    const int status = carvell_tool::RunCarvellTool(static_cast<int>(argv.size()), argv.data(), outFile,
                                                    errFile, false, CARVELL_TOOL_PROGRAM);
    // Assigned, not appended: a string passed to several runs holds only the last one's text.
    if (out) *out = Slurp(outFile);
    if (err) *err = Slurp(errFile);
    fclose(outFile);
    fclose(errFile);
    return status;
  }

  static std::string Slurp(FILE* file) {
    std::string text;
    // The position stands at the end after the tool's writing, and C requires a repositioning
    // between writing and reading the same stream.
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
  // In these tests 0 means that all inputs worked, 1 that at least one did not, and 2 that the run
  // was refused as a whole. Here three of five inputs fail and the two good ones still give cards.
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
    // The prefix good covers both scans and their cards; the other two names are inputs made
    // above. Anything else in the folder was left by the tool.
    EXPECT_TRUE(name.find("good") == 0 || name == "blank.bmp" || name == "text.bmp") << name;
  }
}

TEST_F(ToolRunTest, ResultIsTheCroppedCardInTheChosenFormat) {
  WriteScan("scan.bmp", 8, 2.0);
  ASSERT_EQ(Run({"-m", "bicubic", "-d", ".", "-o", "{name}-{n}.bmp", "scan.bmp"}), 0);
  std::ifstream in("scan-1.bmp", std::ios::binary);
  unsigned char header[54];
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), 54));
  // BMP keeps the width at byte 18 and the height at byte 22, lowest byte first. Two bytes are
  // enough here: a width of 320 is 0x40 | 0x01 << 8.
  const int width = header[18] | header[19] << 8, height = header[22] | header[23] << 8;
  EXPECT_NEAR(width, 320, 2);  // turned a quarter turn: the card's height across
  EXPECT_NEAR(height, 500, 2);
  EXPECT_EQ(header[28], 8);
  // An unsupported output format ends with 1, unlike the refusal below, which ends with 2.
  EXPECT_EQ(Run({"-o", "{name}.gif", "scan.bmp"}), 1);
  std::string err;
  EXPECT_EQ(Run({"-o", "{name}.{ext}", "scan.bmp"}, nullptr, &err), 2);  // would replace the input
  EXPECT_NE(err.find("would replace an input"), std::string::npos) << err;
}

TEST_F(ToolRunTest, ReportPrintsOneJsonLineAFile) {
  WriteScan("turned.bmp", 8, -4.0);
  WriteScan("blank.bmp", 8, 0.0, true);
  std::string out;
  EXPECT_EQ(Run({"--report", "turned.bmp", "blank.bmp"}, &out), 1);
  const size_t newline = out.find('\n');
  ASSERT_NE(newline, std::string::npos);
  // The second part keeps its closing newline, which the last text check looks for.
  const std::string first = out.substr(0, newline), second = out.substr(newline + 1);
  // A position of 0 means that the line starts with this text, so the order of the first keys is
  // fixed as well.
  EXPECT_EQ(first.find("{\"file\":\"turned.bmp\",\"card\":true,\"corners\":{\"left\":["), 0u) << first;
  for (const char* key :
       {"\"top\":[", "\"right\":[", "\"bottom\":[", "\"skewDegrees\":-", "\"width\":3", "\"height\":"})
    EXPECT_NE(first.find(key), std::string::npos) << key << " in " << first;
  const size_t skew = first.find("\"skewDegrees\":");
  // 14 is the length of the key with its quotes and colon. The number begins right after it, and
  // atof stops at the first character that does not belong to it.
  EXPECT_NEAR(atof(first.c_str() + skew + 14), -4.0, 0.3);
  EXPECT_EQ(second.find("{\"file\":\"blank.bmp\",\"card\":false,\"failure\":\"no card\",\"code\":4,"
                        "\"error\":\"no card found at side edges"),
            0u)
      << second;
  EXPECT_NE(second.find("(threshold 160)\"}\n"), std::string::npos) << second;
  // Nothing written.
  EXPECT_FALSE(std::filesystem::exists("turned-card.bmp"));
}

TEST_F(ToolRunTest, ReportHasALineForEveryInputTheUnreadableToo) {
  WriteScan("good.bmp", 8, 2.0);
  std::ofstream("text.bmp") << "not a picture";
  std::string out, err;
  EXPECT_EQ(Run({"--report", "missing.bmp", "text.bmp", "good.bmp"}, &out, &err), 1);
  std::vector<std::string> lines;
  // Cuts the output at its newlines. Text after the last newline would not count as a line, so
  // each entry must end with one.
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  // Must stop the test on a wrong count, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u) << out;
  // An unreadable input has its own failure word and code 0, which tells it apart from a readable
  // scan without a card, reported with code 4 in the test above.
  EXPECT_EQ(lines[0].find("{\"file\":\"missing.bmp\",\"card\":false,\"failure\":\"unreadable\",\"code\":0,"),
            0u)
      << lines[0];
  EXPECT_NE(lines[0].find("No such file or directory"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"failure\":\"unreadable\""), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].find("{\"file\":\"good.bmp\",\"card\":true"), 0u) << lines[2];
  EXPECT_NE(err.find("carvell: 3 inputs: 1 done, 0 no card, 2 unreadable, 0 failed"), std::string::npos)
      << err;
}

TEST_F(ToolRunTest, ClashingNamesStopTheRunBeforeAnythingIsWritten) {
  WriteScan("a.bmp", 8, 2.0);
  WriteScan("b.bmp", 8, 3.0);
  std::filesystem::create_directories("sub");
  WriteScan("sub/a.bmp", 8, 1.0);
  std::string err;
  // b.bmp comes first and clashes with nothing. If names were checked one by one during the work,
  // its card would already exist when the clash is found; its absence below shows that all names
  // are compared beforehand.
  EXPECT_EQ(Run({"-d", "out", "-o", "{name}-card.bmp", "b.bmp", "a.bmp", "sub/a.bmp"}, nullptr, &err), 2);
  EXPECT_NE(err.find("a.bmp and sub/a.bmp would both write out/a-card.bmp"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists("out/b-card.bmp"));
  // {n} keeps them apart; the missing folder is made.
  EXPECT_EQ(Run({"-d", "out/deeper", "-o", "{name}-{n}.bmp", "b.bmp", "a.bmp", "sub/a.bmp"}, nullptr, &err),
            0)
      << err;
  // {n} is the input's place on the command line, counted from 1, so the two inputs called a
  // become a-2 and a-3.
  for (const char* name : {"out/deeper/b-1.bmp", "out/deeper/a-2.bmp", "out/deeper/a-3.bmp"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  // A regular file blocks the path, so no folder can be made beneath it, and the run is refused
  // with 2 before any scan is read; a.bmp itself is valid.
  std::ofstream("file") << "x";
  EXPECT_EQ(Run({"-d", "file/sub", "a.bmp"}, nullptr, &err), 2);
  EXPECT_NE(err.find("cannot make the output folder file/sub"), std::string::npos) << err;
}

#if !defined(_WIN32)
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(picturefiles::ReadWholeFile(path, 1 << 26, bytes, error)) << path << ": " << error;
  return bytes;
}

// ImageMagick makes each form from the same scans; the tool reads each
// into the very card of the BMP it came from, and keeps its resolution.
TEST_F(ToolRunTest, EachReaderFormFromImageMagickGivesTheCardWithItsResolution) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  if (!picturefiles::PngSupported()) GTEST_SKIP() << "no PNG";
  WriteScan("scan.bmp", 8, 3.0);
  WriteScan("other.bmp", 8, -2.0);
  // The commands are chained with &&, so a status of 0 means that all three files were made.
  // pages.tif holds two pages, first scan.bmp and then other.bmp.
  ASSERT_EQ(
      std::system("convert scan.bmp -compress RLE -density 300 -units "
                  "PixelsPerInch BMP3:rle8.bmp && "
                  "convert scan.bmp other.bmp -density 200 -units PixelsPerInch -compress lzw pages.tif && "
                  "convert scan.bmp -density 150 -units PixelsPerInch -quality 92 photo.jpg"),
      0);
  // Byte 30 of a BMP holds the compression kind, and 1 is 8-bit run-length coding. Without this
  // check an uncompressed file would let the test pass without trying that reader.
  ASSERT_EQ(Bytes("rle8.bmp").at(30), 1) << "ImageMagick wrote no RLE8 file";
  std::string err;
  ASSERT_EQ(Run({"-o", "{name}-card.png", "scan.bmp", "rle8.bmp", "pages.tif", "photo.jpg"}, nullptr, &err),
            0)
      << err;
  const picturefiles::ReadRules rules = {30000, 1 << 30, false};
  struct Expected {
    const char* file;
    double dotsPerInch;
    const char* samePixelsAs;
  };
  // A TIFF gives one card a page, with the page number in the name. Pixels are compared only where
  // the source is the same and the coding lossless: scan-card.png is the reference itself, the
  // second page shows another scan, and JPEG alters levels.
  const Expected expected[] = {{"scan-card.png", 72, nullptr},
                               {"rle8-card.png", 300, "scan-card.png"},
                               {"pages-1-card.png", 200, "scan-card.png"},
                               {"pages-2-card.png", 200, nullptr},
                               {"photo-card.png", 150, nullptr}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.file);
    picturefiles::Picture card;
    std::string error;
    ASSERT_TRUE(picturefiles::DecodePng(Bytes(e.file), rules, card, error)) << error;
    // PNG stores whole pixels per metre, so the tolerance of 1 absorbs rounding: 300 dots per inch
    // is 300 / 0.0254 = 11811.02.
    EXPECT_NEAR(card.pixelsPerMetreX, e.dotsPerInch / 0.0254, 1.0);
    if (e.samePixelsAs != nullptr) {
      picturefiles::Picture same;
      ASSERT_TRUE(picturefiles::DecodePng(Bytes(e.samePixelsAs), rules, same, error)) << error;
      EXPECT_EQ(card.pixels, same.pixels);
    }
  }
}

TEST_F(ToolRunTest, FourWorkerProcessesWriteTheBytesOfOne) {
  std::vector<const char*> inputs;
  static const char* names[] = {"s1.bmp", "s2.bmp", "s3.bmp", "s4.bmp", "s5.bmp", "blank.bmp"};
  // Depths alternate between 8 and 24 bit and the angles run -4, -2, 0, 2, 4, so the workers get
  // unlike inputs.
  for (int k = 0; k < 5; ++k) WriteScan(names[k], k % 2 == 0 ? 8 : 24, -4.0 + 2 * k);
  WriteScan("blank.bmp", 8, 0.0, true);
  for (const char* name : names) inputs.push_back(name);
  std::vector<const char*> one = {"-j", "1", "-d", "one", "--report"};
  std::vector<const char*> four = {"-j", "4", "-d", "four", "--report"};
  one.insert(one.end(), inputs.begin(), inputs.end());
  four.insert(four.end(), inputs.begin(), inputs.end());
  std::string reportOne, reportFour, err;
  EXPECT_EQ(Run(one, &reportOne), 1);
  EXPECT_EQ(Run(four, &reportFour, &err), 1) << err;
  // Workers may finish in another order, yet the report has to follow the order of the inputs,
  // exactly as with one process.
  EXPECT_EQ(reportFour, reportOne);
  // Element 4 is --report, which writes no cards. Without it, the same command lines now produce
  // the files compared below.
  one.erase(one.begin() + 4);
  four.erase(four.begin() + 4);
  EXPECT_EQ(Run(one), 1);
  EXPECT_EQ(Run(four, nullptr, &err), 1);
  // Messages from worker processes must also reach the stream that was handed to the tool, and the
  // summary must count the work of all of them together.
  EXPECT_NE(err.find("blank.bmp: no card found"), std::string::npos) << err;
  EXPECT_NE(err.find("6 inputs: 5 done, 1 no card, 0 unreadable, 0 failed"), std::string::npos) << err;
  for (int k = 0; k < 5; ++k) {
    // The first two characters are the name without its extension: s1.bmp gives s1-card.bmp, the
    // default output name.
    const std::string card = std::string(names[k]).substr(0, 2) + "-card.bmp";
    SCOPED_TRACE(card);
    EXPECT_EQ(Bytes("four/" + card), Bytes("one/" + card));
  }
}
#endif

TEST_F(ToolRunTest, HelpAndBadCommandLines) {
  std::string out, err;
  // Help that was asked for goes to the normal output with status 0. A wrong method or an empty
  // command line gives 2, the same status as the refused runs above.
  EXPECT_EQ(Run({"--help"}, &out), 0);
  EXPECT_NE(out.find("usage: carvell"), std::string::npos);
  EXPECT_EQ(Run({"--method", "sharp", "x.bmp"}, nullptr, &err), 2);
  EXPECT_NE(err.find("unknown method"), std::string::npos);
  EXPECT_EQ(Run({}, nullptr, &err), 2);
}

}  // namespace
}  // namespace carvell_tool_test
