// The picture files: their names, the BMP layout the writer produces, and
// a write that falls short leaving the caller's file as it was (what is at
// the name and the full file system in general: platform's
// file_replacement_test).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "picture/picture_bmp_writer.h"
#include "picture/picture_file_names.h"
#include "scratch_folder.h"
#include "state/device_state.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <csignal>
#endif

namespace {

using velmora_test::ReadFileBytes;
using velmora_test::ScratchFolder;
using velmora_test::U16At;
using velmora_test::U32At;

std::string PictureName(const std::string& fileName, int pictureCount, int side) {
  char* buffer = device::AllocatePictureFileName(fileName.c_str());
  EXPECT_NE(buffer, nullptr);
  device::BuildPictureFileName(fileName.c_str(), pictureCount, side, buffer);
  std::string name(buffer);
  device::ReleasePictureFileName(buffer);
  return name;
}

TEST(PictureFileNames, OneAndTwoPictureNames) {
  struct Case {
    std::string fileName, single, first, second;
  };
  const std::vector<Case> cases = {
      {"7.bmp", "7.bmp", "7-0.bmp", "7-1.bmp"},
      {"scan", "scan.bmp", "scan-0.bmp", "scan-1.bmp"},
      {"card.BMP", "card.BMP.bmp", "card.BMP-0.bmp", "card.BMP-1.bmp"},
      {".bmp", ".bmp", "-0.bmp", "-1.bmp"},
      {"bmp", "bmp.bmp", "bmp-0.bmp", "bmp-1.bmp"},  // shorter than ".bmp"
      {"a.bmpx", "a.bmpx.bmp", "a.bmpx-0.bmp", "a.bmpx-1.bmp"},
      {"out/x.bmp.bmp", "out/x.bmp.bmp", "out/x.bmp-0.bmp", "out/x.bmp-1.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(PictureName(c.fileName, 1, 0), c.single);
    EXPECT_EQ(PictureName(c.fileName, 2, 0), c.first);
    EXPECT_EQ(PictureName(c.fileName, 2, 1), c.second);
  }
  EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
}

// An 8-bit record over a buffer with a distinct value in each row.
struct RowPicture {
  BitmapImage record{};
  std::vector<unsigned char> pixels;

  RowPicture(int width, int height) {
    record.width = width;
    record.height = height;
    record.bitCount = 8;
    record.stride = (width + 3) & ~3;
    record.imageSize = record.stride * height;
    pixels.resize(record.imageSize);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < record.stride; ++x)
        pixels[y * record.stride + x] = static_cast<unsigned char>(y * 7 + x);
    }
    record.pixels = pixels.data();
  }
};

TEST(PictureBmpWriter, HeadersOfA427By300Picture) {
  ScratchFolder folder;
  RowPicture picture(427, 300);
  ASSERT_EQ(device::WritePictureBmp(picture.record, folder.File("p.bmp").c_str()), 1);
  const std::vector<unsigned char> file = ReadFileBytes(folder.File("p.bmp"));
  ASSERT_EQ(file.size(), 129478u);
  struct Field {
    std::size_t offset;
    int size;
    std::uint32_t value;
  };
  const std::vector<Field> fields = {
      {0, 2, 0x4D42},  {2, 4, 129478}, {6, 4, 0},     {10, 4, 1078}, {14, 4, 40},
      {18, 4, 427},    {22, 4, 300},   {26, 2, 1},    {28, 2, 8},    {30, 4, 0},
      {34, 4, 128400}, {38, 4, 2834},  {42, 4, 2834}, {46, 4, 0},    {50, 4, 0},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(f.size == 2 ? U16At(file, f.offset) : U32At(file, f.offset), f.value);
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(U32At(file, 54 + 4 * i), i | i << 8 | i << 16) << "grey entry " << i;
  }
}

TEST(PictureBmpWriter, RowZeroIsTheTopRow) {
  ScratchFolder folder;
  RowPicture picture(5, 3);  // stride 8
  ASSERT_EQ(device::WritePictureBmp(picture.record, folder.File("r.bmp").c_str()), 1);
  const std::vector<unsigned char> file = ReadFileBytes(folder.File("r.bmp"));
  ASSERT_EQ(file.size(), 1078u + 24u);
  // The file's first row is the buffer's last row, its last row row 0.
  for (int fileRow = 0; fileRow < 3; ++fileRow) {
    const unsigned char* expected = picture.pixels.data() + (2 - fileRow) * 8;
    EXPECT_EQ(0, std::memcmp(file.data() + 1078 + fileRow * 8, expected, 8)) << fileRow;
  }
}

TEST(PictureBmpWriter, FolderThatDoesNotExist) {
  ScratchFolder folder;
  RowPicture picture(4, 2);
  EXPECT_EQ(device::WritePictureBmp(picture.record, folder.File("absent/p.bmp").c_str()), 0);
  EXPECT_TRUE(folder.FileNames().empty());
}

TEST(PictureBmpWriter, ReplacesAnExistingFile) {
  ScratchFolder folder;
  { std::ofstream(folder.File("old.bmp"), std::ios::binary) << std::string(5000, 'x'); }
  RowPicture picture(4, 2);
  ASSERT_EQ(device::WritePictureBmp(picture.record, folder.File("old.bmp").c_str()), 1);
  EXPECT_EQ(ReadFileBytes(folder.File("old.bmp")).size(), 1078u + 8u);
}

#if !defined(_WIN32)
// A file size limit makes the writes fall short part way through.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

TEST(PictureBmpWriter, ShortWriteRemovesTheFileItCreated) {
  ScratchFolder folder;
  RowPicture picture(427, 300);
  {
    FileSizeLimit limit(10000);
    EXPECT_EQ(device::WritePictureBmp(picture.record, folder.File("cut.bmp").c_str()), 0);
  }
  EXPECT_TRUE(folder.FileNames().empty());
}

TEST(PictureBmpWriter, ShortWriteKeepsTheCallersFileAsItWas) {
  ScratchFolder folder;
  { std::ofstream(folder.File("mine.bmp"), std::ios::binary) << "kept"; }
  RowPicture picture(427, 300);
  {
    FileSizeLimit limit(10000);
    EXPECT_EQ(device::WritePictureFile(picture.record, folder.File("mine.bmp").c_str()),
              platform::FileReplaceResult::kWriteFailed);
  }
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"mine.bmp"});
  const std::vector<unsigned char> kept = ReadFileBytes(folder.File("mine.bmp"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
}
#endif

}  // namespace
