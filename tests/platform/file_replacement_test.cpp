// A file replacement leaves the name with what it had or with the whole
// new file, whatever is at the name and whenever the writing fails: a
// plain file, a link, a dangling link, a FIFO, a folder, a read-only file,
// a file system that runs full at any point, a rename that fails. Nothing
// half-written and no temporary file is ever left behind, and nothing at
// the name is opened, so a FIFO cannot hold the call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "file_bytes.h"
#include "platform/failure.h"
#include "platform/file_replacement.h"
#include "platform/testing/file_write_limit.h"
#include "scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using platform::FileReplaceResult;
using velmora_test::ReadFileBytes;
using velmora_test::ScratchFolder;

// The new file's bytes, written in pieces of 1000: more than the
// replacement gathers into one system write.
const std::string kNew = [] {
  std::string bytes(40000, 'n');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}();
const std::string kOld = "the caller's earlier picture";

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

FileReplaceResult Replace(const std::string& path) {
  platform::FileReplacement file(path.c_str());
  for (std::size_t at = 0; at < kNew.size(); at += 1000) file.Write(kNew.data() + at, 1000);
  return file.Finish();
}

bool RunsAsRoot() {
#ifdef _WIN32
  return false;
#else
  return geteuid() == 0;
#endif
}

struct NameCase {
  const char* what;
  std::function<void(const ScratchFolder&)> make;  // puts something at "p.bmp"
  FileReplaceResult result;
  std::vector<std::string> names;  // the folder afterwards
  std::function<void(const ScratchFolder&)> check;
};

std::vector<NameCase> NameCases() {
  auto isNewFile = [](const ScratchFolder& f) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.File("p.bmp"))));
    EXPECT_EQ(ReadText(f.File("p.bmp")), kNew);
  };
  auto keepsOld = [](const ScratchFolder& f) { EXPECT_EQ(ReadText(f.File("p.bmp")), kOld); };
  std::vector<NameCase> cases = {
      {"nothing", [](const ScratchFolder&) {}, FileReplaceResult::kReplaced, {"p.bmp"}, isNewFile},
      {"a file of the caller's",
       [](const ScratchFolder& f) { WriteText(f.File("p.bmp"), kOld); },
       FileReplaceResult::kReplaced,
       {"p.bmp"},
       isNewFile},
      {"a folder",
       [](const ScratchFolder& f) { fs::create_directory(f.File("p.bmp")); },
       FileReplaceResult::kNameRefused,
       {"p.bmp"},
       [](const ScratchFolder& f) { EXPECT_TRUE(fs::is_directory(f.File("p.bmp"))); }},
      // A file this process could not write in place is left alone (root
      // may write any file, so it is replaced there).
      {"a read-only file",
       [](const ScratchFolder& f) {
         WriteText(f.File("p.bmp"), kOld);
         fs::permissions(f.File("p.bmp"),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       RunsAsRoot() ? FileReplaceResult::kReplaced : FileReplaceResult::kNameRefused,
       {"p.bmp"},
       RunsAsRoot() ? std::function<void(const ScratchFolder&)>(isNewFile) : keepsOld},
  };
#ifndef _WIN32
  cases.push_back({"a link to another file: the link is replaced, its target untouched",
                   [](const ScratchFolder& f) {
                     WriteText(f.File("theirs.txt"), kOld);
                     fs::create_symlink(f.File("theirs.txt"), f.File("p.bmp"));
                   },
                   FileReplaceResult::kReplaced,
                   {"p.bmp", "theirs.txt"},
                   [isNewFile](const ScratchFolder& f) {
                     isNewFile(f);
                     EXPECT_EQ(ReadText(f.File("theirs.txt")), kOld);
                   }});
  cases.push_back(
      {"a dangling link: nothing is created at its target",
       [](const ScratchFolder& f) { fs::create_symlink(f.File("elsewhere.bmp"), f.File("p.bmp")); },
       FileReplaceResult::kReplaced,
       {"p.bmp"},
       isNewFile});
  cases.push_back({"a FIFO: refused at once, never opened",
                   [](const ScratchFolder& f) { ASSERT_EQ(mkfifo(f.File("p.bmp").c_str(), 0600), 0); },
                   FileReplaceResult::kNameRefused,
                   {"p.bmp"},
                   [](const ScratchFolder& f) { EXPECT_TRUE(fs::is_fifo(f.File("p.bmp"))); }});
#endif
  return cases;
}

#ifdef _WIN32
// Devices answer to names that are no files: they are refused by their
// spelling, never opened.
TEST(FileReplacement, DeviceNamesAreRefused) {
  ScratchFolder folder;
  for (const std::string& name : {folder.File("NUL"), folder.File("com1.bmp"), folder.File("Lpt9 .bmp"),
                                  folder.File("CON:"), std::string("\\\\.\\pipe\\velmora-picture")}) {
    EXPECT_EQ(Replace(name), FileReplaceResult::kNameRefused) << name;
  }
  EXPECT_TRUE(folder.FileNames().empty());
}
#endif

TEST(FileReplacement, WhatIsAtTheName) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    c.make(folder);
    EXPECT_EQ(Replace(folder.File("p.bmp")), c.result);
    if (c.result == FileReplaceResult::kNameRefused) {
      EXPECT_EQ(platform::LastFailure().kind, platform::FailureKind::kAccessDenied) << "says why";
    }
    EXPECT_EQ(folder.FileNames(), c.names) << "no temporary file stays";
    c.check(folder);
    std::error_code ignored;
    fs::permissions(folder.File("p.bmp"), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
}

// The file system runs full after n bytes: the caller's file keeps its
// bytes, and nothing else is left, wherever the writing stops.
TEST(FileReplacement, AFullFileSystemLeavesTheCallersFile) {
  for (std::uint64_t room : {0u, 1u, 16383u, 16384u, 39999u}) {
    SCOPED_TRACE(room);
    ScratchFolder folder;
    WriteText(folder.File("p.bmp"), kOld);
    {
      platform::testing::ScopedFileWriteLimit limit(room);
      EXPECT_EQ(Replace(folder.File("p.bmp")), FileReplaceResult::kWriteFailed);
      EXPECT_NE(std::string(platform::LastFailureText()).find("No space left"), std::string::npos);
    }
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"p.bmp"});
    EXPECT_EQ(ReadText(folder.File("p.bmp")), kOld);
  }
  ScratchFolder folder;
  platform::testing::ScopedFileWriteLimit exactly(40000);
  EXPECT_EQ(Replace(folder.File("p.bmp")), FileReplaceResult::kReplaced) << "room for every byte";
}

TEST(FileReplacement, ARenameThatFailsRemovesTheFinishedFile) {
  ScratchFolder folder;
  platform::testing::ScopedFileWriteLimit limit(1u << 20);
  // A folder with a file in it takes the name while the bytes are written:
  // nothing can be renamed over it.
  limit.OnWrite([&] {
    std::error_code ignored;
    fs::create_directory(folder.File("p.bmp"), ignored);
    WriteText(folder.File("p.bmp/inside"), "x");
  });
  EXPECT_EQ(Replace(folder.File("p.bmp")), FileReplaceResult::kNotRenamed);
  EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"p.bmp"});
  EXPECT_TRUE(fs::is_directory(folder.File("p.bmp")));
}

TEST(FileReplacement, UnfinishedOrUncreatedLeavesNothing) {
  ScratchFolder folder;
  {
    platform::FileReplacement abandoned(folder.File("p.bmp").c_str());
    EXPECT_TRUE(abandoned.Write(kNew.data(), kNew.size()));
  }
  EXPECT_TRUE(folder.FileNames().empty()) << "destroyed before Finish";
  EXPECT_EQ(Replace(folder.File("absent/p.bmp")), FileReplaceResult::kNotCreated);
  EXPECT_EQ(Replace(""), FileReplaceResult::kNotCreated);
  platform::FileReplacement none(nullptr);
  EXPECT_FALSE(none.Write("x", 1));
  EXPECT_EQ(none.Finish(), FileReplaceResult::kNotCreated);
  EXPECT_TRUE(folder.FileNames().empty());
}

#ifndef _WIN32
// A file its owner made private stays private; a new one gets the usual
// mode (0666 less the umask).
TEST(FileReplacement, APrivateFileHandsItsModeOn) {
  ScratchFolder folder;
  WriteText(folder.File("p.bmp"), kOld);
  ASSERT_EQ(chmod(folder.File("p.bmp").c_str(), 0600), 0);
  EXPECT_EQ(Replace(folder.File("p.bmp")), FileReplaceResult::kReplaced);
  struct stat info;
  ASSERT_EQ(stat(folder.File("p.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const mode_t mask = umask(022);
  EXPECT_EQ(Replace(folder.File("q.bmp")), FileReplaceResult::kReplaced);
  umask(mask);
  ASSERT_EQ(stat(folder.File("q.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}
#endif

}  // namespace
